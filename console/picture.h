// The pictures the console shows over its text: BMP files with a 40-byte
// information header, the kind the picture command writes after decoding a
// JPEG and the kind every drawing program saves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/front_end.h"

namespace morventa {

// How the pixels of a BMP file are stored, as its headers say once every
// field has been checked against the file: every stored row lies inside it.
struct BmpFormat {
  int width = 0;
  int rows = 0;
  bool top_down = false;        // a negative height: the top row is stored first
  int bit_count = 0;            // 1, 4, 8, 16, 24 or 32
  size_t bits_offset = 0;       // where the first stored row starts
  size_t stride = 0;            // bytes of a stored row, padding included
  std::vector<uint32_t> table;  // 0xRRGGBB; all 2^bit_count entries up to 8 bits
  std::array<uint32_t, 3> masks{};  // red, green, blue of 16- and 32-bit pixels
};

// The headers of a BMP file's bytes; nothing when it is not such a BMP: an
// information header of another size, no width or height, more pixels than
// any screen, a depth or compression we do not draw, or a colour table,
// masks or rows beyond the end of the bytes.
std::optional<BmpFormat> ReadBmpFormat(std::span<const uint8_t> bytes);

// The picture of a BMP file's bytes. False, with *picture untouched, when
// ReadBmpFormat refuses them.
bool DecodeBmpPicture(std::span<const uint8_t> bytes, Picture* picture);

// Reads a BMP file (a UTF-8 path). False, with *picture untouched, when the
// file cannot be read or is not such a BMP: an information header of another
// size, a depth or compression we do not draw, or fewer bytes than the header
// promises.
bool LoadBmpPicture(const std::string& path, Picture* picture);

// Reads the picture of a file: a JPEG when its name ends in ".jpg" or
// ".jpeg" in any case, a BMP otherwise. False, with *picture untouched, when
// the file cannot be read or decoded.
bool LoadPicture(const std::string& path, Picture* picture);

}  // namespace morventa
