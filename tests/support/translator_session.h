// The translator, the real morventa-light, in a pseudo-terminal as a user
// meets it, in a home of its own: what the user hears is followed through
// the speech transcript, and each step waits for it before typing.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/doubles/translation_service.h"
#include "tests/support/pty_session.h"
#include "tests/support/run_program.h"

namespace morventa::testing {

// The real program in a home of its own, with or without ~/morventa-light.
class Translator {
 public:
  // `ini` is the user's Orbela.ini; `env` adds to the environment; `program`
  // starts the program another way (its command line before the parameters).
  explicit Translator(bool working_folder = true, const std::vector<std::string>& params = {},
                      const std::string& ini = "", const std::map<std::string, std::string>& extra_env = {},
                      const std::vector<std::string>& program = {MORVENTA_LIGHT_BINARY}, int rows = 30)
      : home_(MakeTempDir()) {
    std::filesystem::create_directories(home_ + "/config/Orbela");
    if (working_folder) std::filesystem::create_directories(home_ + "/morventa-light");
    if (!ini.empty()) WriteFile(home_ + "/config/Orbela/Orbela.ini", ini);
    std::vector<std::string> argv = program;
    argv.insert(argv.end(), params.begin(), params.end());
    auto env = TerminalEnvironment(home_, transcript_path());
    for (const auto& [k, v] : extra_env) env[k] = v;
    session_ = std::make_unique<PtySession>(argv, env, home_, rows);
  }
  ~Translator() {
    session_.reset();
    std::filesystem::remove_all(home_);
  }

  PtySession& s() { return *session_; }
  const std::string& home() const { return home_; }
  std::string transcript_path() const { return home_ + "/transcript"; }
  std::string transcript() const { return std::filesystem::exists(transcript_path()) ? ReadFile(transcript_path()) : ""; }
  std::string Dump() const {
    return "screen:\n" + session_->screen().Text() + "\ntranscript:\n" + transcript();
  }

  // Waits until the program has said a line beginning with `spoken`, after
  // everything earlier waits heard.
  bool Said(const std::string& spoken, int timeout_ms = PtySession::kDeadlineMs) {
    return Heard("fala: " + spoken, timeout_ms);
  }
  // Types keys the last of which beeps, and waits until the program waits
  // for the next key: a beep drops the keys typed ahead of it. The caret,
  // hidden once the program took the keys and shown again, tells that wait.
  bool TypeToBeep(const std::string& keys) {
    const size_t from = session_->output().size();
    session_->Send(KeyBytes(keys));
    return Heard("bipe") && session_->WaitUntil([&](const VtScreen& v) {
      return session_->output().find("\x1b[?25l", from) != std::string::npos && v.cursor_visible();
    });
  }
  // The same for any transcript line: "fala: ...", "bipe", "clique".
  bool Heard(const std::string& line, int timeout_ms = PtySession::kDeadlineMs) {
    size_t found = std::string::npos;
    const bool ok = session_->WaitUntil(
        [&](const VtScreen&) {
          const std::string t = transcript();
          for (size_t at = t.find(line, heard_); at != std::string::npos; at = t.find(line, at + 1)) {
            if (at == 0 || t[at - 1] == '\n') {
              found = at;
              return true;
            }
          }
          return false;
        },
        timeout_ms);
    if (ok) heard_ = found + line.size();
    return ok;
  }
  // Types the keys, then waits until the program says `spoken`.
  bool Type(const std::string& keys, const std::string& spoken, int timeout_ms = PtySession::kDeadlineMs) {
    session_->Send(KeyBytes(keys));
    return Said(spoken, timeout_ms);
  }

  // Back at the language menus after a job: the same languages again
  // (Enter, Enter), up to the job menu.
  bool KeepTheLanguages() {
    return Said("Selecione o idioma de origem:") &&
           Type("<Enter>", "Selecione idioma de destino:") && Type("<Enter>", "Escolha uma opção:");
  }
  // The two language menus and the job menu on their first showing, each
  // opening on its first item: 1 Alemão ... 6 Português; 1 phrases, 2 file,
  // 3 clipboard.
  bool Choose(int from, int to, int job) {
    if (!Said("Selecione o idioma de origem:") || !Type(Downs(from) + "<Enter>", "Selecione idioma de destino:") ||
        !Type(Downs(to) + "<Enter>", "De ") || !Said("Escolha uma opção:")) {
      return false;
    }
    session_->Send(KeyBytes(Downs(job) + "<Enter>"));
    return true;
  }
  static std::string Downs(int item) {
    std::string keys;
    for (int i = 1; i < item; ++i) keys += "<Down>";
    return keys;
  }

 private:
  std::string home_;
  std::unique_ptr<PtySession> session_;
  size_t heard_ = 0;
};

// The stand-in translation service, and its authority's certificate for
// SSL_CERT_FILE.
struct Service {
  TranslationService service;
  std::string dir = MakeTempDir();
  Service() { service.WriteAuthority(dir + "/ca.pem"); }
  ~Service() { std::filesystem::remove_all(dir); }
  std::map<std::string, std::string> env() const { return {{"SSL_CERT_FILE", dir + "/ca.pem"}}; }
};

// The lines a run said, without the sounds between them.
std::vector<std::string> Spoken(const std::string& transcript);

// The clipboard of an X display, as another program (xclip) puts and reads
// it. Put returns once the text can be read back.
bool PutXClipboard(const std::string& display, const std::string& text);
std::string ReadXClipboard(const std::string& display);

}  // namespace morventa::testing
