// The Marel voice: our own Portuguese text side feeding the MBROLA
// synthesizer, whose 16000 Hz samples go out through the wave player like
// every other sound of ours.
//
// A text becomes all its phoneme lines at once (that is quick); they go to
// MBROLA one by one, and whatever samples are ready are taken after each
// line, so that speech starts while the rest is still being made. Samples
// wait in a queue of ours and go to the wave player as its blocks free up,
// at every pump of the console, which wakes as soon as MBROLA has samples
// for us. A pending key stops the sentence at once:
// MBROLA's child for it is ended and nothing more of it sounds.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/console_link.h"
#include "base/scope_exit.h"
#include "base/text_encoding.h"
#include "platform/speech/mbrola_synth.h"
#include "speech/engines/engine_samples.h"
#include "speech/marel/marel_voice.h"
#include "speech/speech_engine.h"
#include "speech/wave_player.h"

namespace morventa {
namespace {

// Samples MBROLA may have made ahead of the wave player (2 seconds, as a
// read of the library gave) before we stop taking them from its pipe.
constexpr size_t kMostAheadBytes = 64000;
// The last piece of an utterance is padded with silence to at least this.
constexpr size_t kShortestPiece = 256;

class MarelBinding : public EngineBinding {
 public:
  MarelBinding(ConsoleLink& console, WavePlayer& wave, MarelSettings settings,
               std::vector<std::string>& messages)
      : console_(console),
        wave_(wave),
        settings_(std::move(settings)),
        messages_(messages),
        ahead_(console, wave) {
    ahead_.set_rate(kMbrolaSampleRate);
  }
  ~MarelBinding() override { Close(); }

  bool Open(int /*voice*/, int rate, int pitch) override {
    const std::string program = MbrolaProgramPath(AnsiToUtf8(settings_.program));
    const std::string database = MbrolaDatabasePath(AnsiToUtf8(settings_.database));
    if (synth_.Init(program, database) < 0) return false;
    if (!voice_.Load(settings_, &messages_)) {
      synth_.Close();
      return false;
    }
    synth_.SetNoError(0);
    voice_.SetFactors(rate, pitch);
    pump_hook_ = console_.AddPumpHook([this] { Feed(); });
    open_ = true;
    return true;
  }

  void Close() override {
    if (!open_) return;
    open_ = false;
    Stop();
    console_.RemovePumpHook(pump_hook_);
    synth_.Close();
  }

  bool Speak(std::string_view ansi_text) override {
    if (!open_) return false;
    const std::vector<std::string> lines = voice_.Lines(ansi_text);
    if (lines.empty() || console_.KeyPending()) return true;
    synth_.Reset();
    synth_.SetNoError(-63);
    speaking_ = true;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].empty() && i + 1 < lines.size()) continue;
      // A key while MBROLA takes no more input (it is slow, or hung) stops
      // the sentence at once. Feeding waits meanwhile: the synthesizer is
      // in the middle of a write.
      int written;
      {
        feeding_ = true;
        const ScopeExit fed([this] { feeding_ = false; });
        written = synth_.Write(lines[i], [this] { return console_.KeyPending(); });
      }
      if (written == kMbrolaGaveUp) {
        Stop();
        return true;
      }
      // A child that failed twice takes no more lines: what it said is kept.
      if (written < 0) break;
      // A text longer than the pipe holds is written only as fast as MBROLA
      // reads it: what it has said meanwhile sounds meanwhile.
      Feed();
      if (console_.KeyPending()) {
        Stop();
        return true;
      }
    }
    if (synth_.Flush() < 0) speaking_ = false;
    Feed();
    return true;
  }

  bool IsSpeaking(bool /*after_open*/) override {
    Feed();
    return speaking_ || !ahead_.empty() || wave_.WaveBusy();
  }

  void Stop() override {
    synth_.Stop();
    speaking_ = false;
    ahead_.Clear();
    if (open_) WatchSamples();
    wave_.WaveReset();
  }

 private:
  // Takes the samples MBROLA has ready, as far as the queue allows.
  void Take() {
    while (speaking_ && ahead_.bytes() < kMostAheadBytes) {
      const int n = synth_.Read(samples_.data(), static_cast<int>(samples_.size()));
      if (n <= 0) break;
      ahead_.Append(samples_.data(), static_cast<size_t>(n));
    }
    if (speaking_ && synth_.Done()) speaking_ = false;
    WatchSamples();
  }

  // Has the console's wait end as soon as MBROLA has samples we would take,
  // and not wait out its time before the first block of a sentence sounds.
  // Only then: samples left in the pipe would wake every wait at once.
  void WatchSamples() {
    const bool wanted = open_ && speaking_ && ahead_.bytes() < kMostAheadBytes;
    console_.WatchForHook(pump_hook_, wanted ? synth_.descriptor() : -1);
  }

  // Hands the wave player whole blocks while it has room; the last piece of
  // an utterance goes once MBROLA has said everything.
  void Feed() {
    if (feeding_ || !open_) return;
    const ScopeExit fed([this] { feeding_ = false; });
    feeding_ = true;
    Take();
    ahead_.Feed([this] { return speaking_; }, [this] { Stop(); }, [this] { Take(); }, kShortestPiece);
  }

  ConsoleLink& console_;
  WavePlayer& wave_;
  MarelSettings settings_;
  std::vector<std::string>& messages_;
  MbrolaSynth synth_;
  MarelVoice voice_;
  bool open_ = false;
  bool speaking_ = false;  // MBROLA may still have samples of the utterance
  bool feeding_ = false;
  int pump_hook_ = 0;
  std::vector<int16_t> samples_ = std::vector<int16_t>(4096);
  EngineSamples ahead_;
};

}  // namespace

std::unique_ptr<EngineBinding> MakeMarelBinding(ConsoleLink& console, WavePlayer& wave,
                                                const MarelSettings& settings,
                                                std::vector<std::string>& messages) {
  return std::make_unique<MarelBinding>(console, wave, settings, messages);
}

}  // namespace morventa
