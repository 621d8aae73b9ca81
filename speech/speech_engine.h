// The external engines that may speak instead of the console's own voice
// ([TRADUTOR] SAPI, [SERVFALA] VOZ, VELOCIDADE, TOM, TIPOSAPI). The
// dispatcher picks an engine by its kind and offers the five operations
// every engine has: open, close, speak, is-speaking and stop.
//
//   kind 4       espeak-ng inside the program; its samples go out through
//                the wave player like every other sound of ours;
//   kind 3       the Marel voice: our own Portuguese text side over the
//                MBROLA synthesizer, whose samples go out through the
//                wave player;
//   other kinds  speech-dispatcher, which plays through the desktop's sound
//                server itself.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/speech/espeak_library.h"
#include "system/config.h"

namespace morventa {

class ConsoleLink;
class WavePlayer;

constexpr int kEspeakEngine = 4;
constexpr int kMbrolaEngine = 3;

class EngineBinding {
 public:
  virtual ~EngineBinding() = default;
  // voice is 1-based; rate and pitch are as the configuration gives them.
  virtual bool Open(int voice, int rate, int pitch) = 0;
  virtual void Close() = 0;
  // Hands a Windows-1252 text to the engine and returns at once; false when
  // the engine refused it.
  virtual bool Speak(std::string_view ansi_text) = 0;
  // after_open: asked right after opening, before anything was said.
  virtual bool IsSpeaking(bool after_open) = 0;
  virtual void Stop() = 0;
};

class SpeechEngine {
 public:
  SpeechEngine(ConsoleLink& console, WavePlayer& wave);
  ~SpeechEngine();

  // The Marel voice's keys, read before it is opened.
  void set_marel_settings(MarelSettings settings) { marel_ = std::move(settings); }
  // Opens the engine of that kind; false, with nothing open, on any failure.
  bool Open(int kind, int voice, int rate, int pitch);
  // What the last open had to tell the user (the Marel voice's data files
  // read with faults), Windows-1252; taking them empties the list.
  std::vector<std::string> TakeMessages() { return std::exchange(messages_, {}); }
  bool is_open() const { return binding_ != nullptr; }
  void Close();
  bool Speak(std::string_view ansi_text);
  // Pumps the console first, so what the engine waits for can happen.
  bool IsSpeaking(bool after_open);
  void Stop();

 private:
  ConsoleLink& console_;
  WavePlayer& wave_;
  std::unique_ptr<EngineBinding> binding_;
  MarelSettings marel_;
  std::vector<std::string> messages_;
};

// espeak-ng's voices as VOZ numbers them: Brazilian Portuguese, then
// European Portuguese, then the rest in espeak-ng's own order.
std::vector<EngineVoiceInfo> EspeakVoicesInOrder(std::vector<EngineVoiceInfo> voices);

// The bindings themselves (speech/engines/).
std::unique_ptr<EngineBinding> MakeEspeakBinding(ConsoleLink& console, WavePlayer& wave);
std::unique_ptr<EngineBinding> MakeSpeechServerBinding();
// messages receives what reading the voice's data has to tell the user.
std::unique_ptr<EngineBinding> MakeMarelBinding(ConsoleLink& console, WavePlayer& wave,
                                                const MarelSettings& settings,
                                                std::vector<std::string>& messages);

}  // namespace morventa
