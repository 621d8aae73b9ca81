#include "platform/speech/espeak_library.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <clocale>
#include <string>

#include "base/text_rules.h"
#include "platform/shared_library.h"

namespace morventa {
namespace {

#define ESPEAK_FUNCTIONS(X)                                                           \
  X(espeak_Initialize) X(espeak_SetSynthCallback) X(espeak_ListVoices) X(espeak_SetVoiceByName) \
  X(espeak_SetParameter) X(espeak_Synth)

// espeak-ng is loaded when a script first chooses it, not by every script.
// Null without the library; every other use follows a successful Open.
MORVENTA_LIBRARY_TABLE(Espeak, EspeakFunctions, ESPEAK_FUNCTIONS, MORVENTA_ESPEAK_NG_SONAME)

// Short chunks: the sink looks for a key between them, so a key silences
// the engine within one chunk of synthesis.
constexpr int kChunkMs = 50;
constexpr int kNormalPitch = 50;

int HandChunk(short* wav, int count, espeak_EVENT* events) {
  auto* sink = static_cast<const EspeakLibrary::SampleSink*>(events->user_data);
  if (wav == nullptr || count <= 0 || sink == nullptr) return 0;
  return (*sink)(std::span<const int16_t>(wav, static_cast<size_t>(count))) ? 0 : 1;
}

// espeak-ng's start switches the whole process to a UTF-8 character type.
// The program, and the libraries it loads, keep the C locale they began
// with (SDL's X11 key handling reads past the end of a buffer in a UTF-8
// one); the engine itself speaks the same in either.
int StartEngine(const Espeak& espeak) {
  const std::string before = setlocale(LC_CTYPE, nullptr);
  const int rate = espeak.espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, kChunkMs, nullptr,
                                            espeakINITIALIZE_DONT_EXIT);
  setlocale(LC_CTYPE, before.c_str());
  return rate;
}

}  // namespace

std::unique_ptr<EspeakLibrary> EspeakLibrary::Open(std::string* err) {
  // Started once for the life of the process and never terminated:
  // espeak-ng 1.51 hangs in espeak_Terminate when it was started a second
  // time, and a speed change closes and opens the engine again.
  const Espeak* espeak = EspeakFunctions();
  if (espeak == nullptr) {
    *err = "espeak-ng: cannot load " MORVENTA_ESPEAK_NG_SONAME;
    return nullptr;
  }
  static const int rate = StartEngine(*espeak);
  if (rate <= 0) {
    *err = "espeak-ng: cannot initialise (is espeak-ng-data installed?)";
    return nullptr;
  }
  espeak->espeak_SetSynthCallback(HandChunk);
  return std::unique_ptr<EspeakLibrary>(new EspeakLibrary(rate));
}

EspeakLibrary::~EspeakLibrary() = default;

std::vector<EngineVoiceInfo> EspeakLibrary::Voices() const {
  std::vector<EngineVoiceInfo> voices;
  const espeak_VOICE** list = EspeakFunctions()->espeak_ListVoices(nullptr);
  for (; list != nullptr && *list != nullptr; ++list) {
    const espeak_VOICE& v = **list;
    EngineVoiceInfo info;
    info.name = v.name ? v.name : "";
    info.identifier = v.identifier ? v.identifier : "";
    // A priority byte, then a language name and its zero, again and again,
    // ended by a zero priority.
    for (const char* at = v.languages; at != nullptr && *at != 0;) {
      ++at;
      info.languages.push_back(SimpleLowerText(at));
      at += std::char_traits<char>::length(at) + 1;
    }
    voices.push_back(std::move(info));
  }
  return voices;
}

bool EspeakLibrary::SelectVoice(const EngineVoiceInfo& voice) {
  return EspeakFunctions()->espeak_SetVoiceByName(voice.identifier.c_str()) == EE_OK ||
         EspeakFunctions()->espeak_SetVoiceByName(voice.name.c_str()) == EE_OK;
}

// The library outlives each opening: 0 must bring back its own values, not
// keep the last ones set.
void EspeakLibrary::SetRate(int words_per_minute) {
  EspeakFunctions()->espeak_SetParameter(
      espeakRATE,
      words_per_minute == 0 ? espeakRATE_NORMAL
                            : std::clamp(words_per_minute, espeakRATE_MINIMUM, espeakRATE_MAXIMUM),
      0);
}

void EspeakLibrary::SetPitch(int pitch) {
  EspeakFunctions()->espeak_SetParameter(espeakPITCH,
                                         pitch == 0 ? kNormalPitch : std::clamp(pitch, 0, 100), 0);
}

bool EspeakLibrary::Synthesize(std::string_view utf8_text, const SampleSink& sink) {
  const std::string terminated(utf8_text);
  // user_data is only read during the call, on this thread.
  void* user_data = const_cast<SampleSink*>(&sink);
  const espeak_ERROR result =
      EspeakFunctions()->espeak_Synth(terminated.c_str(), terminated.size() + 1, 0, POS_CHARACTER,
                                      0, espeakCHARS_UTF8, nullptr, user_data);
  // Not espeak_Cancel after an abandoned text: in synchronous mode it waits
  // for a synthesis thread that does not run. The next text starts afresh.
  return result == EE_OK;
}

}  // namespace morventa
