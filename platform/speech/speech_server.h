// A connection to speech-dispatcher through libspeechd, as the engines of
// [SERVFALA] TIPOSAPI 5, 54 and the other kinds need it. The server is found
// by libspeechd's own rules (SPEECHD_ADDRESS, else the user's socket under
// $XDG_RUNTIME_DIR, starting the server there when it is not running). The
// server speaks through the desktop's sound server itself: nothing of it
// passes through our sound output.
//
// Whether the server is still saying our last text is learnt from its end
// and cancel notifications, which libspeechd delivers on a thread of its
// own; the rest is used from the program thread. One connection at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace morventa {

class SpeechServer {
 public:
  // Nothing (and a reason) when no server answers.
  static std::unique_ptr<SpeechServer> Connect(std::string* err);
  ~SpeechServer();
  SpeechServer(const SpeechServer&) = delete;
  SpeechServer& operator=(const SpeechServer&) = delete;

  // The names of the voices of the server's current output module, in its order.
  std::vector<std::string> Voices();
  bool SelectVoice(const std::string& name);
  // -100 to 100, 0 the server's normal rate.
  bool SetRate(int rate);
  // Queues a UTF-8 text; false when the server refused it.
  bool Say(std::string_view utf8_text);
  // True until the server reports the last text said ended or cancelled.
  bool Speaking() const;
  // Cancels what is being said and everything of ours queued.
  void Cancel();

  // What the library's notices update, from their thread.
  struct State;

 private:
  explicit SpeechServer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace morventa
