// espeak-ng inside the program. Its "engine modes" are its voices, the
// Portuguese ones first (Brazilian, then European), so that voice 1 is
// Brazilian Portuguese; the rest follow in espeak-ng's order.
//
// espeak-ng synthesizes on the program thread, far faster than it is heard,
// and hands its samples over in short chunks; between chunks we look for a
// key, so a key abandons the text at once. The samples wait in a queue of
// ours and are handed to the wave player as its blocks free up, at every
// pump of the console: speech goes on while the script does other things,
// and speaking counts as going on while any of it is still queued.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "base/console_link.h"
#include "base/scope_exit.h"
#include "base/text_encoding.h"
#include "base/text_rules.h"
#include "platform/speech/espeak_library.h"
#include "speech/engines/engine_samples.h"
#include "speech/speech_engine.h"
#include "speech/wave_player.h"

namespace morventa {
namespace {

// Samples of one text kept ahead of the wave player before synthesis waits
// for them to be played: a whole book handed over at once must not fill the
// memory.
constexpr int kMaxAheadSeconds = 30;

int PortugueseRank(const EngineVoiceInfo& voice) {
  const auto has = [&](const char* language) {
    return std::find(voice.languages.begin(), voice.languages.end(), language) !=
           voice.languages.end();
  };
  if (has("pt-br")) return 0;
  if (has("pt") || has("pt-pt")) return 1;
  return 2;
}

class EspeakBinding : public EngineBinding {
 public:
  EspeakBinding(ConsoleLink& console, WavePlayer& wave) : console_(console), wave_(wave), ahead_(console, wave) {}
  ~EspeakBinding() override { Close(); }

  bool Open(int voice, int rate, int pitch) override {
    if (voice == 0) voice = 1;
    std::string err;
    library_ = EspeakLibrary::Open(&err);
    if (!library_) return false;
    const std::vector<EngineVoiceInfo> voices = EspeakVoicesInOrder(library_->Voices());
    if (voice < 1 || voice > static_cast<int>(voices.size()) ||
        !library_->SelectVoice(voices[static_cast<size_t>(voice - 1)])) {
      library_.reset();
      return false;
    }
    library_->SetRate(rate);
    library_->SetPitch(pitch);
    ahead_.set_rate(library_->sample_rate());
    pump_hook_ = console_.AddPumpHook([this] { Feed(); });
    return true;
  }

  void Close() override {
    if (!library_) return;
    Stop();
    console_.RemovePumpHook(pump_hook_);
    library_.reset();
  }

  bool Speak(std::string_view ansi_text) override {
    std::string text = Trim(ansi_text);
    if (text.empty() || !library_) return true;
    // A lone digit is read as a number, not as the name of a key.
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') text += '.';
    if (console_.KeyPending()) return true;
    abandon_ = false;
    synthesizing_ = true;
    const ScopeExit done([this] { synthesizing_ = false; });
    const size_t most_ahead =
        static_cast<size_t>(library_->sample_rate()) * 2 * kMaxAheadSeconds;
    const bool ok = library_->Synthesize(AnsiToUtf8(text), [&](std::span<const int16_t> samples) {
      if (abandon_) return false;
      ahead_.Append(samples.data(), samples.size());
      // KeyPending pumps, and the pump feeds the wave player.
      while (!abandon_) {
        if (console_.KeyPending()) {
          Stop();
          break;
        }
        if (ahead_.bytes() < most_ahead) break;
        console_.DelayMs(10);
      }
      return !abandon_;
    });
    synthesizing_ = false;
    if (!abandon_) Feed();
    return ok || abandon_;
  }

  bool IsSpeaking(bool /*after_open*/) override {
    Feed();
    return synthesizing_ || !ahead_.empty() || wave_.WaveBusy();
  }

  void Stop() override {
    abandon_ = true;
    ahead_.Clear();
    wave_.WaveReset();
  }

 private:
  // Hands the wave player whole blocks while it has room for them; the last
  // piece of a text goes once synthesis has ended.
  void Feed() {
    if (feeding_) return;
    const ScopeExit fed([this] { feeding_ = false; });
    feeding_ = true;
    ahead_.Feed([this] { return synthesizing_; }, [this] { Stop(); });
  }

  ConsoleLink& console_;
  WavePlayer& wave_;
  std::unique_ptr<EspeakLibrary> library_;
  int pump_hook_ = 0;
  EngineSamples ahead_;
  bool synthesizing_ = false;
  bool abandon_ = false;
  bool feeding_ = false;
};

}  // namespace

std::vector<EngineVoiceInfo> EspeakVoicesInOrder(std::vector<EngineVoiceInfo> voices) {
  std::stable_sort(voices.begin(), voices.end(), [](const auto& a, const auto& b) {
    return PortugueseRank(a) < PortugueseRank(b);
  });
  return voices;
}

std::unique_ptr<EngineBinding> MakeEspeakBinding(ConsoleLink& console, WavePlayer& wave) {
  return std::make_unique<EspeakBinding>(console, wave);
}

}  // namespace morventa
