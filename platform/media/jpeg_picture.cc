#include "platform/media/jpeg_picture.h"

#include <csetjmp>
#include <cstdio>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace morventa {
namespace {

struct ErrorTrap {
  jpeg_error_mgr manager;  // first: libjpeg hands back a pointer to it
  std::jmp_buf jump;
  bool truncated;
};

[[noreturn]] void Fail(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorTrap*>(cinfo->err)->jump, 1);
}

// libjpeg prints its warnings on stderr, which is the user's console here.
void Note(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
    reinterpret_cast<ErrorTrap*>(cinfo->err)->truncated = true;
  }
}

uint32_t FromCmyk(const JSAMPLE* p, bool inverted) {
  // Adobe writes CMYK inverted; the product with K is the visible channel.
  auto channel = [&](int i) {
    const int c = inverted ? p[i] : 255 - p[i];
    const int k = inverted ? p[3] : 255 - p[3];
    return static_cast<uint32_t>(c * k / 255);
  };
  return (channel(0) << 16) | (channel(1) << 8) | channel(2);
}

// Every object with a destructor lives in the caller: the jump back from
// libjpeg's error handler must not skip one.
bool Decode(std::span<const uint8_t> bytes, int64_t max_pixels, Picture* out,
            std::vector<JSAMPLE>* row) {
  jpeg_decompress_struct cinfo;
  ErrorTrap trap;
  cinfo.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = Fail;
  trap.manager.emit_message = Note;
  trap.truncated = false;
  if (setjmp(trap.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK ||
      int64_t{cinfo.image_width} * cinfo.image_height > max_pixels) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const bool inverted = cmyk && cinfo.saw_Adobe_marker;
  out->width = static_cast<int>(cinfo.output_width);
  out->height = static_cast<int>(cinfo.output_height);
  out->pixels.resize(size_t{cinfo.output_width} * cinfo.output_height);
  row->resize(size_t{cinfo.output_width} * cinfo.output_components);
  while (cinfo.output_scanline < cinfo.output_height && !trap.truncated) {
    JSAMPROW rows[1] = {row->data()};
    uint32_t* pixel = out->pixels.data() + size_t{cinfo.output_scanline} * cinfo.output_width;
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
    const JSAMPLE* p = row->data();
    for (JDIMENSION x = 0; x < cinfo.output_width; ++x, p += cinfo.output_components) {
      pixel[x] = cmyk ? FromCmyk(p, inverted)
                      : (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
  }
  const bool whole = cinfo.output_scanline == cinfo.output_height && !trap.truncated;
  // Finishing reads on to the end marker; a picture already whole is kept
  // even when the bytes after it are not a proper end.
  jpeg_abort_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return whole;
}

}  // namespace

bool DecodeJpegPicture(std::span<const uint8_t> bytes, int64_t max_pixels, Picture* picture) {
  if (bytes.empty()) return false;
  Picture decoded;
  std::vector<JSAMPLE> row;
  if (!Decode(bytes, max_pixels, &decoded, &row)) return false;
  *picture = std::move(decoded);
  return true;
}

}  // namespace morventa
