// A stand-in for the web translation service the translator talks to: HTTPS
// on 127.0.0.1 with a certificate for translate.google.com from a test
// authority, answering GET /m?sl=..&tl=..&q=.. with an HTML page whose
// element marked class="result-container" holds the translation (", ', &,
// < and > written as HTML entities). It keeps every request, can hold its
// answers until the test lets them go, and can be told to misbehave.
//
// Its "translation" is easy to predict: a few phrases it knows, otherwise
// the text with its ASCII letters in capitals (accents and signs kept). For
// a person trying the translator (scripts/run demo) it labels each line
// with the target language instead: "[en] bom dia".
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/doubles/test_servers.h"

namespace morventa::testing {

class TranslationService {
 public:
  static constexpr const char* kHost = "translate.google.com";

  enum class Fault {
    kNone,
    kErrorPage,  // an error page without the marker, then the connection closes
    kClose,      // the connection closes without an answer
    kSilent,     // nothing is sent and the connection stays open
    kHalfLine,   // the answer stops in the middle of a line of the page, the connection open
  };

  // How a line break of the text (a CR, or the marker %0D) comes back in the
  // page: as it was sent, or as services write it.
  enum class Breaks {
    kAsSent,
    kLf,      // the translation goes on on the page's next line
    kCrLf,    // the same, with the page's own CR LF
    kBr,      // <br>
    kMarker,  // the text %0D
  };

  enum class Style { kCapitals, kLabelled };

  struct Request {
    std::string target;             // "/m?sl=..&tl=..&q=.."
    std::vector<std::string> head;  // the header lines
    std::string sl, tl;
    std::string q;     // as sent, percent-encoded
    std::string text;  // q decoded: UTF-8 bytes
  };

  explicit TranslationService(Style style = Style::kCapitals);
  ~TranslationService();

  int port() const { return server_->port(); }
  // The test authority's certificate, for SSL_CERT_FILE.
  void WriteAuthority(const std::string& path) const { authority_.WriteCertificate(path); }
  // The Orbela.ini section that sends the program's connections here.
  std::string Ini() const;
  // The same for a port where nothing listens: every connection is refused.
  static std::string RefusingIni();

  static std::string Translate(const std::string& sl, const std::string& tl, const std::string& text);
  // Each line of the text (between CRs or markers %0D) as it came, or the
  // phrase it knows, behind the target language in brackets: "[en] LINE".
  static std::string Labelled(const std::string& sl, const std::string& tl, const std::string& text);
  // The answer page for a translation, as the service writes it.
  static std::string Page(const std::string& translation, Breaks breaks = Breaks::kAsSent);

  void SetFault(Fault fault);
  void SetBreaks(Breaks breaks);
  // Answers the first n requests (counted from the start) and holds the
  // others, recorded, until a later call allows them.
  void AnswerOnly(size_t n);
  void AnswerAll();

  std::vector<Request> requests() const;
  // Waits until n requests have arrived; false after the deadline.
  bool WaitForRequests(size_t n, int timeout_ms = 30000) const;

 private:
  void Serve(ServerPeer& peer);

  TestAuthority authority_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  const Style style_;
  Fault fault_ = Fault::kNone;
  Breaks breaks_ = Breaks::kAsSent;
  size_t answerable_ = SIZE_MAX;
  std::vector<Request> requests_;
  std::unique_ptr<TestServer> server_;
};

}  // namespace morventa::testing
