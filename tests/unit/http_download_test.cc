// What TRAZDAREDE makes of a URL, of a Location, and how its Enter report
// reads; the downloads themselves are tested against web servers of ours in
// the end-to-end tests.
#include "net/http_download.h"

#include <gtest/gtest.h>

namespace morventa::testing {
namespace {

TEST(SplitUrl, SchemeHostPortAndPath) {
  struct Case {
    const char* url;
    bool tls;
    const char* host;
    const char* port;
    const char* path;
  } cases[] = {
      {"http://exemplo.org/a/b.zip", false, "exemplo.org", "80", "/a/b.zip"},
      {"HTTPS://exemplo.org", true, "exemplo.org", "443", "/"},
      {"https://exemplo.org:8443/x?y=1", true, "exemplo.org", "8443", "/x?y=1"},
      {"http://10.0.0.1:8080", false, "10.0.0.1", "8080", "/"},
      // A colon in the path is the path's own.
      {"http://exemplo.org/wiki/Arquivo:Mapa.png", false, "exemplo.org", "80", "/wiki/Arquivo:Mapa.png"},
      // Any other scheme is plain HTTP.
      {"ftp://exemplo.org/f", false, "exemplo.org", "80", "/f"},
      // The port's text as it stands: the download refuses it.
      {"http://exemplo.org:porta/f", false, "exemplo.org", "porta", "/f"},
  };
  for (const auto& c : cases) {
    const auto parts = SplitUrl(c.url);
    ASSERT_TRUE(parts) << c.url;
    EXPECT_EQ(parts->tls, c.tls) << c.url;
    EXPECT_EQ(parts->host, c.host) << c.url;
    EXPECT_EQ(parts->port_text, c.port) << c.url;
    EXPECT_EQ(parts->path, c.path) << c.url;
  }
  // A control character would cut the request the URL goes into (a line
  // end inside a redirect's Location would start a header of the server's
  // choosing).
  for (std::string bad :
       {"exemplo.org/f", "", "http://", "http:///f", "http://:80/f", "http://h/a\rHost: b",
        "http://h/a\nb", "http://h/\x7F", "http://h/a\tb"}) {
    EXPECT_EQ(SplitUrl(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(SplitUrl(std::string("http://h/a\0b", 12)), std::nullopt);
}

TEST(SplitUrl, OnlyTheFirst999CharactersAfterTheSchemeCount) {
  const auto parts = SplitUrl("http://h/" + std::string(2000, 'a'));
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->path.size(), 999u - 1u);
}

TEST(ResolveLocation, RelativeLocationsLeadFromTheCurrentUrl) {
  struct Case {
    const char* current;
    const char* location;
    const char* url;
  } cases[] = {
      {"http://a.org/x/y", "https://b.org/z", "https://b.org/z"},
      {"https://a.org:8443/x/y", "//b.org/z", "https://b.org/z"},
      {"http://a.org:81/x/y?q=1", "/z", "http://a.org:81/z"},
      {"http://a.org/x/y?q=/w", "z?r=2", "http://a.org/x/z?r=2"},
      {"http://a.org/x/y", "?q=2", "http://a.org/x/y?q=2"},
      {"http://a.org", "z", "http://a.org/z"},
      {"http://a.org/x/y", "  /z  ", "http://a.org/z"},
      // "://" inside a query is no scheme.
      {"http://a.org/x/y", "/ir?para=http://b.org", "http://a.org/ir?para=http://b.org"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveLocation(c.current, c.location), c.url) << c.current << " + " << c.location;
  }
}

TEST(ProgressReport, FiguresAndUnits) {
  constexpr int64_t kKiB = 1024, kMiB = kKiB * 1024, kGiB = kMiB * 1024;
  struct Case {
    DownloadProgress progress;
    const char* point;
    std::vector<std::string> said;
  } cases[] = {
      {{true, 500, 1000}, ".", {"Recebidos: 50% de 1000Bytes.", "500 Bytes gravados."}},
      {{true, 1, 3}, ".", {"Recebidos: 33.3% de 3Bytes.", "1 Bytes gravados."}},
      {{true, 1, 1023}, ".", {"Recebidos: 0.0978% de 1023Bytes.", "1 Bytes gravados."}},
      {{true, 1000, kKiB}, ",", {"Recebidos: 97,7% de 1KB.", "1000 Bytes gravados."}},
      {{true, 1536, 300 * kKiB}, ",", {"Recebidos: 0,5% de 300KB.", "1,5 KBytes gravados."}},
      {{true, 1023 * kKiB, 3 * kMiB - 1}, ".", {"Recebidos: 33.3% de 2MB.", "1020 KBytes gravados."}},
      {{true, 3 * kGiB / 2, 2 * kGiB}, ".", {"Recebidos: 75% de 2GB.", "1.5 GigaBytes gravados."}},
      // Only the figure before an exponent is said.
      {{true, 20000, 10}, ".", {"Recebidos: 2% de 10Bytes.", "19.5 KBytes gravados."}},
      {{false, 4096, 0}, ".", {"4096 bytes escritos em disco.", "4 KBytes gravados."}},
      {{false, 5 * kMiB + kMiB / 3, 0}, ".", {"5592405 bytes escritos em disco.", "5.33 MegaBytes gravados."}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> said = c.said;
    said.push_back("Arquivo: musica.mp3");
    EXPECT_EQ(ProgressReport(c.progress, c.point, "musica.mp3"), said) << c.said[0];
  }
}

}  // namespace
}  // namespace morventa::testing
