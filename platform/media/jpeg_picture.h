// JPEG pictures for the console's picture overlay, decoded in memory: no
// file is written on the way, so nothing is left behind and no other user
// can swap a file under us.
#pragma once

#include <cstdint>
#include <span>

#include "platform/front_end.h"

namespace morventa {

// Decodes a JPEG file's bytes (baseline or progressive; grey, colour or
// CMYK) into *picture. False, with *picture untouched, for bytes that are not
// a JPEG, a picture larger than max_pixels, or one whose data ends before its
// last row (a truncated download would otherwise show grey bands as if they
// were the picture). Nothing is written to the terminal.
bool DecodeJpegPicture(std::span<const uint8_t> bytes, int64_t max_pixels, Picture* picture);

}  // namespace morventa
