#include "console/picture.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/byte_order.h"
#include "base/stdio_file.h"
#include "base/text_rules.h"
#include "platform/media/jpeg_picture.h"

namespace morventa {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;
// Far beyond any screen; a header claiming more is taken as broken rather
// than as a reason to allocate gigabytes.
constexpr int64_t kMaxPixels = 64LL * 1024 * 1024;

uint32_t U32(std::span<const uint8_t> b, size_t at) { return LoadLe32(b.data() + at); }
uint16_t U16(std::span<const uint8_t> b, size_t at) { return LoadLe16(b.data() + at); }

// The whole file; false when it cannot be read or is larger than any
// picture we take.
bool ReadAll(const std::string& path, std::vector<uint8_t>* bytes) {
  StdioFile f(std::fopen(path.c_str(), "rb"));
  if (!f) return false;
  uint8_t buf[16384];
  for (;;) {
    const size_t n = std::fread(buf, 1, sizeof buf, f.get());
    bytes->insert(bytes->end(), buf, buf + n);
    if (n < sizeof buf) return !std::ferror(f.get());
    if (bytes->size() > kMaxPixels * 4 + 65536) return false;
  }
}

// One channel of a bit-field pixel, widened to 8 bits.
uint32_t Channel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!(mask & (1u << shift))) ++shift;
  const uint32_t max = mask >> shift;
  return ((pixel & mask) >> shift) * 255 / max;
}

// The pixels, top row first, of bytes whose format ReadBmpFormat gave: every
// row it reads is inside them.
Picture DecodePixels(std::span<const uint8_t> b, const BmpFormat& f) {
  Picture out;
  out.width = f.width;
  out.height = f.rows;
  out.pixels.resize(static_cast<size_t>(f.width) * static_cast<size_t>(f.rows));
  for (int y = 0; y < f.rows; ++y) {
    const int stored = f.top_down ? y : f.rows - 1 - y;
    const uint8_t* row = b.data() + f.bits_offset + static_cast<size_t>(stored) * f.stride;
    uint32_t* dst = out.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(f.width);
    for (int x = 0; x < f.width; ++x) {
      switch (f.bit_count) {
        case 1: dst[x] = f.table[(row[x / 8] >> (7 - x % 8)) & 1]; break;
        case 4: dst[x] = f.table[(row[x / 2] >> (x % 2 ? 0 : 4)) & 15]; break;
        case 8: dst[x] = f.table[row[x]]; break;
        case 24: dst[x] = (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x]; break;
        default: {
          const uint32_t p =
              f.bit_count == 16 ? uint32_t{LoadLe16(row + 2 * x)} : LoadLe32(row + 4 * x);
          dst[x] = (Channel(p, f.masks[0]) << 16) | (Channel(p, f.masks[1]) << 8) |
                   Channel(p, f.masks[2]);
        }
      }
    }
  }
  return out;
}

}  // namespace

std::optional<BmpFormat> ReadBmpFormat(std::span<const uint8_t> b) {
  if (b.size() < kFileHeaderSize + kInfoHeaderSize) return std::nullopt;
  if (U32(b, kFileHeaderSize) != kInfoHeaderSize) return std::nullopt;
  const uint32_t bits_offset = U32(b, 10);
  const int32_t width = static_cast<int32_t>(U32(b, 18));
  const int32_t height = static_cast<int32_t>(U32(b, 22));
  const int bit_count = U16(b, 28);
  const uint32_t compression = U32(b, 30);
  uint32_t colours_used = U32(b, 46);
  if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
  const int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
  if (width * rows > kMaxPixels) return std::nullopt;
  switch (bit_count) {
    case 1: case 4: case 8: case 24:
      if (compression != kRgb) return std::nullopt;
      break;
    case 16: case 32:
      if (compression != kRgb && compression != kBitFields) return std::nullopt;
      break;
    default:
      return std::nullopt;
  }
  BmpFormat f;
  f.width = width;
  f.rows = static_cast<int>(rows);
  f.top_down = height < 0;
  f.bit_count = bit_count;
  // The colour table follows the header. A count of 0 means the full table
  // for the depth, as every writer of BMP files means it.
  if (bit_count <= 8) {
    if (colours_used == 0 || colours_used > (1u << bit_count)) colours_used = 1u << bit_count;
    const size_t table_at = kFileHeaderSize + kInfoHeaderSize;
    if (b.size() < table_at + 4 * size_t{colours_used}) return std::nullopt;
    for (uint32_t i = 0; i < colours_used; ++i) {
      const size_t at = table_at + 4 * i;
      f.table.push_back((b[at + 2] << 16) | (b[at + 1] << 8) | b[at]);
    }
    f.table.resize(size_t{1} << bit_count, 0);
  }
  f.masks = {0x7C00, 0x03E0, 0x001F};
  if (bit_count == 32) f.masks = {0xFF0000, 0x00FF00, 0x0000FF};
  if (compression == kBitFields) {
    const size_t at = kFileHeaderSize + kInfoHeaderSize;
    if (b.size() < at + 12) return std::nullopt;
    for (size_t i = 0; i < 3; ++i) f.masks[i] = U32(b, at + 4 * i);
  }
  const int64_t stride = (static_cast<int64_t>(width) * bit_count + 31) / 32 * 4;
  const int64_t image_size = rows * stride;
  if (bits_offset > b.size() || static_cast<int64_t>(b.size() - bits_offset) < image_size)
    return std::nullopt;
  f.bits_offset = bits_offset;
  f.stride = static_cast<size_t>(stride);
  return f;
}

bool DecodeBmpPicture(std::span<const uint8_t> bytes, Picture* picture) {
  const std::optional<BmpFormat> format = ReadBmpFormat(bytes);
  if (!format) return false;
  *picture = DecodePixels(bytes, *format);
  return true;
}

bool LoadBmpPicture(const std::string& path, Picture* picture) {
  std::vector<uint8_t> bytes;
  if (!ReadAll(path, &bytes)) return false;
  return DecodeBmpPicture(bytes, picture);
}

bool LoadPicture(const std::string& path, Picture* picture) {
  const std::string upper = UpperText(path);
  const bool jpeg = upper.ends_with(".JPG") || upper.ends_with(".JPEG");
  if (!jpeg) return LoadBmpPicture(path, picture);
  std::vector<uint8_t> bytes;
  return ReadAll(path, &bytes) && DecodeJpegPicture(bytes, kMaxPixels, picture);
}

}  // namespace morventa
