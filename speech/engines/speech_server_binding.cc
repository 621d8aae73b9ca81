// speech-dispatcher as the engine: the voices are those the server lists
// for its output module, and a voice number out of their range takes the
// first voice at the normal rate. The rate of the configuration, 0 to 10,
// is given to the server as 0 to 100. What the server says never passes
// through our sound output.
#include <memory>
#include <string>

#include "base/text_encoding.h"
#include "platform/speech/speech_server.h"
#include "speech/speech_engine.h"

namespace morventa {
namespace {

class SpeechServerBinding : public EngineBinding {
 public:
  bool Open(int voice, int rate, int /*pitch*/) override {
    std::string err;
    server_ = SpeechServer::Connect(&err);
    if (!server_) return false;
    const std::vector<std::string> voices = server_->Voices();
    if (voices.empty()) {
      server_.reset();
      return false;
    }
    if (voice < 1 || voice > static_cast<int>(voices.size())) {
      voice = 1;
      rate = 0;
    }
    // Refusals leave the server's own choice: still a voice that speaks.
    server_->SelectVoice(voices[static_cast<size_t>(voice - 1)]);
    server_->SetRate(rate * 10);
    return true;
  }

  void Close() override { server_.reset(); }

  bool Speak(std::string_view ansi_text) override {
    if (!server_) return false;
    // An empty text is still an utterance, whose end the server reports.
    return server_->Say(ansi_text.empty() ? std::string(" ") : AnsiToUtf8(ansi_text));
  }

  bool IsSpeaking(bool /*after_open*/) override { return server_ && server_->Speaking(); }

  void Stop() override {
    if (server_) server_->Cancel();
  }

 private:
  std::unique_ptr<SpeechServer> server_;
};

}  // namespace

std::unique_ptr<EngineBinding> MakeSpeechServerBinding() {
  return std::make_unique<SpeechServerBinding>();
}

}  // namespace morventa
