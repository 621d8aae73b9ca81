// IMAGEM: BMP and JPEG pictures over the console's text, decoded in memory.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/picture.h"
#include "platform/media/jpeg_picture.h"
#include "platform/window/window_front_end.h"
#include "tests/doubles/virtual_desktop.h"
#include "tests/unit/runtime_fixture.h"

namespace morventa::testing {
namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// A picture of four 16x16 squares: red, green on top; blue, white below.
// Squares of one colour on the 8x8 blocks JPEG works in come back close to
// their colour even through a lossy encoder.
Picture Quadrants() {
  Picture p{32, 32, std::vector<uint32_t>(32 * 32)};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) p.pixels[y * 32 + x] = y < 16 ? (x < 16 ? kRed : kGreen) : (x < 16 ? kBlue : kWhite);
  }
  return p;
}

// The JPEG a camera or an editor would save: written with libjpeg itself.
std::string EncodeJpeg(const Picture& picture, bool grey = false, bool progressive = false) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = picture.width;
  cinfo.image_height = picture.height;
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(picture.width * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t rgb = picture.pixels[cinfo.next_scanline * picture.width + x];
      if (grey) {
        row[x] = static_cast<JSAMPLE>(rgb & 0xFF);
      } else {
        row[3 * x] = static_cast<JSAMPLE>(rgb >> 16);
        row[3 * x + 1] = static_cast<JSAMPLE>(rgb >> 8);
        row[3 * x + 2] = static_cast<JSAMPLE>(rgb);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string bytes(reinterpret_cast<char*>(out), size);
  std::free(out);
  return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {16, 8, 0}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 24)
      return false;
  }
  return true;
}

::testing::AssertionResult ShowsQuadrants(const Picture& p) {
  if (p.width != 32 || p.height != 32) return ::testing::AssertionFailure() << p.width << "x" << p.height;
  const struct { int x, y; uint32_t rgb; } probes[] = {{8, 8, kRed}, {24, 8, kGreen}, {8, 24, kBlue}, {24, 24, kWhite}};
  for (const auto& probe : probes) {
    const uint32_t got = p.pixels[probe.y * 32 + probe.x];
    if (!Near(got, probe.rgb))
      return ::testing::AssertionFailure() << std::hex << "at " << probe.x << "," << probe.y << ": " << got;
  }
  return ::testing::AssertionSuccess();
}

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(JpegPicture, DecodesBaselineProgressiveAndGrey) {
  Picture p;
  ASSERT_TRUE(DecodeJpegPicture(Bytes(EncodeJpeg(Quadrants())), 1 << 20, &p));
  EXPECT_TRUE(ShowsQuadrants(p));
  ASSERT_TRUE(DecodeJpegPicture(Bytes(EncodeJpeg(Quadrants(), false, true)), 1 << 20, &p));
  EXPECT_TRUE(ShowsQuadrants(p));

  Picture grey{8, 8, std::vector<uint32_t>(64, 0x808080)};
  ASSERT_TRUE(DecodeJpegPicture(Bytes(EncodeJpeg(grey, true)), 1 << 20, &p));
  ASSERT_EQ(p.pixels.size(), 64u);
  EXPECT_TRUE(Near(p.pixels[27], 0x808080)) << std::hex << p.pixels[27];
}

TEST(JpegPicture, RefusesWhatIsNotAWholePicture) {
  const std::string good = EncodeJpeg(Quadrants());
  struct Case {
    const char* what;
    std::string bytes;
    int64_t max_pixels;
  };
  const Case cases[] = {
      {"nothing", "", 1 << 20},
      {"not a JPEG", "BM this is no picture at all", 1 << 20},
      {"the header alone", good.substr(0, 200), 1 << 20},
      {"cut in the middle of the rows", good.substr(0, good.size() * 2 / 3), 1 << 20},
      {"more pixels than allowed", good, 32 * 32 - 1},
  };
  for (const auto& c : cases) {
    Picture p{1, 1, {kRed}};
    EXPECT_FALSE(DecodeJpegPicture(Bytes(c.bytes), c.max_pixels, &p)) << c.what;
    EXPECT_EQ(p.width, 1) << c.what << ": the picture before stays";
  }
  Picture p;
  EXPECT_TRUE(DecodeJpegPicture(Bytes(good), 32 * 32, &p)) << "exactly the limit";
}

TEST(JpegPicture, LoadPictureTellsJpegFromBmpByTheName) {
  TestRuntime t;
  const std::string jpeg = EncodeJpeg(Quadrants());
  for (const char* name : {"/a.jpg", "/b.JPEG", "/c.Jpg"}) {
    WriteFile(t.dir() + name, jpeg);
    Picture p;
    ASSERT_TRUE(LoadPicture(t.dir() + name, &p)) << name;
    EXPECT_TRUE(ShowsQuadrants(p)) << name;
  }
  // A JPEG under another name is read as a BMP, and refused.
  WriteFile(t.dir() + "/d.bmp", jpeg);
  Picture p;
  EXPECT_FALSE(LoadPicture(t.dir() + "/d.bmp", &p));
}

TEST(ImagemCommand, ArgumentsQuietSuffixAndFailures) {
  TestRuntime t;
  WriteFile(t.dir() + "/foto.jpg", EncodeJpeg(Quadrants()));
  WriteFile(t.dir() + "/ruim.jpg", "not a picture");
  const std::string d = t.dir();
  struct Case {
    std::string line;
    bool ok;
    bool shown;  // a picture stays over the text afterwards
  };
  const Case cases[] = {
      {"imagem \"" + d + "/foto.jpg\" 10 20", true, true},
      {"imagem", true, false},
      {"imagem \"" + d + "/foto.jpg\"", true, true},
      {"imagem \"\"", true, false},
      {"imagem \"" + d + "/nenhuma.jpg\"", false, false},
      {"imagem \"" + d + "/nenhuma.jpg\" &", true, false},
      {"imagem \"" + d + "/ruim.jpg\"", false, false},
      {"imagem \"" + d + "/ruim.jpg\" 5 5 &", true, false},
      // Arguments that cannot be read fail before anything is cleared.
      {"imagem \"" + d + "/foto.jpg\" 10", false, true},
      {"imagem \"" + d + "/foto.jpg\" 10 20 30", false, true},
      {"imagem \"" + d + "/foto.jpg\" dez 20", false, true},
  };
  for (const auto& c : cases) {
    // A picture from before, which every IMAGEM that reads its arguments clears.
    ASSERT_TRUE(t.Line("imagem \"" + d + "/foto.jpg\""));
    EXPECT_EQ(t.Line(c.line), c.ok) << c.line;
    EXPECT_EQ(t.rt().console.picture().has_value(), c.shown) << c.line;
  }
}

std::set<std::string> Listing(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

TEST(ImagemCommand, ShowsAJpegAtItsPositionInTheWindowAndLeavesNoFile) {
  VirtualDesktop x;
  if (!x.available()) GTEST_SKIP() << "Xvfb could not start";
  const char* old = std::getenv("DISPLAY");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("DISPLAY", x.display_name().c_str(), 1);
  {
    TestRuntime t([](RuntimeOptions& options) {
      options.front_end = [] {
        std::string error;
        return MakeWindowFrontEnd(&error);
      };
    }, "[VIDEO]\nFONTE=DejaVu Sans Mono\nLARGURALETRA=8\nALTURALETRA=16\n");
    WriteFile(t.dir() + "/foto.jpg", EncodeJpeg(Quadrants()));
    const std::set<std::string> before = Listing(t.dir());

    ASSERT_TRUE(t.Line("escreve \"" + std::string(70, 'M') + "\""));
    ASSERT_TRUE(t.Line("imagem \"" + t.dir() + "/foto.jpg\" 10 20"));
    const unsigned long window = x.WaitForWindowOf(getpid(), 10000);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(x.WaitUntilShown(window, [](const WindowImage& image) {
      return Near(image.At(10 + 8, 20 + 8), kRed) && Near(image.At(10 + 24, 20 + 8), kGreen) &&
             Near(image.At(10 + 8, 20 + 24), kBlue) && Near(image.At(10 + 24, 20 + 24), kWhite);
    }, 5000));
    EXPECT_EQ(Listing(t.dir()), before);

    ASSERT_TRUE(t.Line("imagem"));
    EXPECT_TRUE(x.WaitUntilShown(window, [](const WindowImage& image) {
      return !Near(image.At(10 + 8, 20 + 8), kRed) && !Near(image.At(10 + 24, 20 + 24), kWhite);
    }, 5000));
  }
  if (saved) setenv("DISPLAY", saved->c_str(), 1);
  else unsetenv("DISPLAY");
}

}  // namespace
}  // namespace morventa::testing
