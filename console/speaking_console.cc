#include "console/speaking_console.h"

#include <utility>

#include "base/text_encoding.h"
#include "base/text_rules.h"
#include "console/key_codes.h"

namespace morventa {

SpeakingConsole::SpeakingConsole(SpeakingConsoleOptions options)
    : config(std::move(options.locations)),
      console(config, std::move(options.front_end),
              {std::move(options.clipboard), std::move(options.tone_audio),
               std::move(options.ending_signalled)}),
      speech(config, console, std::move(options.transcript),
             options.audio ? std::move(options.audio) : MakeNullAudioOutput()),
      launcher(std::move(options.search_path)) {}

void SpeakingConsole::StartSpeech(int speed, std::string_view sounds_dir) {
  const LowVisionSettings low_vision = config.ReadLowVision();
  if (low_vision.factor != 0) {
    console.MagnifierSet(low_vision.factor, {low_vision.letter_colour, low_vision.background_colour,
                                             low_vision.cursor_colour});
  }
  speech.StartSpeech(speed, sounds_dir);
}

void SpeakingConsole::WriteSpoken(std::string_view ansi_text) {
  console.ConsoleOutput(ansi_text);
  speech.SpeakText(ansi_text);
}

void SpeakingConsole::WriteLineSpoken(std::string_view ansi_text) {
  WriteSpoken(ansi_text);
  console.ConsoleOutput("\r\n");
}

void SpeakingConsole::WriteNumberSpoken(int64_t n) { WriteSpoken(DecimalText(n)); }

void SpeakingConsole::EndProgram(bool normal_end) {
  bool closed_by_key = false;
  if (normal_end && console.KeepsLastScreen()) {
    console.SetTitle("Programa terminado");
    // Keys typed ahead and never read would cut the sentence short.
    console.key_queue().Clear();
    try {
      speech.SpeakText(Ansi("Programa terminado. Feche a janela para sair."));
      speech.WaitUtterance();
    } catch (const ConsoleClosed&) {
      // Closed while it was said: the user needed no more telling, and the
      // program ended normally all the same.
      return;
    }
    // Enter or Escape while the sentence was said closes the window at once.
    KeyQueue& keys = console.key_queue();
    while (!keys.empty()) {
      const uint8_t key = keys.Pop();
      if (key == kKeyExtended && !keys.empty()) keys.Pop();
      else if (key == kKeyEnter || key == kKeyEscape) closed_by_key = true;
    }
  }
  console.EndProgram(normal_end, !closed_by_key);
}

}  // namespace morventa
