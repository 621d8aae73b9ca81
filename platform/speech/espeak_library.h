// libespeak-ng inside the process, as the engine of [SERVFALA] TIPOSAPI 4
// needs it: the voices it has, a voice, rate and pitch, and text turned into
// samples handed to us chunk by chunk. espeak-ng never plays anything itself
// here: its samples go where the caller sends them (the wave player), so one
// sound output serves the program and MORVENTA_AUDIO captures everything.
//
// The library keeps one state per process, started at the first Open and
// kept to the end: at most one EspeakLibrary lives at a time, and it is used
// from the program thread alone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morventa {

struct EngineVoiceInfo {
  std::string name;        // as the engine names it ("Portuguese (Brazil)")
  std::string identifier;  // what selects it ("roa/pt-BR")
  std::vector<std::string> languages;  // in the engine's order of preference, lower case
};

class EspeakLibrary {
 public:
  // Receives 16-bit mono samples at sample_rate(); returns false to abandon
  // the rest of the text.
  using SampleSink = std::function<bool(std::span<const int16_t>)>;

  // Nothing (and a reason) when the library or its data cannot start.
  static std::unique_ptr<EspeakLibrary> Open(std::string* err);
  ~EspeakLibrary();
  EspeakLibrary(const EspeakLibrary&) = delete;
  EspeakLibrary& operator=(const EspeakLibrary&) = delete;

  int sample_rate() const { return sample_rate_; }
  // Every voice, in espeak-ng's own order, variants left out.
  std::vector<EngineVoiceInfo> Voices() const;
  bool SelectVoice(const EngineVoiceInfo& voice);
  // Words per minute; 0 keeps the voice's normal rate.
  void SetRate(int words_per_minute);
  // 0 to 100, 50 the voice's normal pitch; 0 keeps it.
  void SetPitch(int pitch);
  // Speaks a UTF-8 text into sink and returns when it is all said or the
  // sink gave up; false when espeak-ng refused the text.
  bool Synthesize(std::string_view utf8_text, const SampleSink& sink);

 private:
  explicit EspeakLibrary(int sample_rate) : sample_rate_(sample_rate) {}
  int sample_rate_;
};

}  // namespace morventa
