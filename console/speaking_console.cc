#include "console/speaking_console.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/text_encoding.h"
#include "base/text_rules.h"
#include "console/key_codes.h"

namespace morventa {

SpeakingConsole::SpeakingConsole(SpeakingConsoleOptions options)
    : config(std::move(options.locations)),
      console(config, std::move(options.front_end),
              {std::move(options.clipboard), std::move(options.tone_audio),
               std::move(options.ending_signalled), std::move(options.braille_display)}),
      speech(config, console, std::move(options.transcript),
             options.audio ? std::move(options.audio) : MakeNullAudioOutput()),
      launcher(std::move(options.search_path)) {
  speech.set_voice_off(options.voice_off);
}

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
  try {
    // An engine says its last text after SpeakText returned: the program
    // ends once it is heard (or a key stops it).
    speech.WaitUtterance();
  } catch (const ConsoleClosed&) {
  }
  console.EndProgram(normal_end, !closed_by_key);
}

namespace {

std::string Count(int n, std::string_view one, std::string_view many) {
  return DecimalText(n) + " " + std::string(n == 1 ? one : many);
}

// Lines of at most width characters, broken at spaces where a word fits.
std::vector<std::string> WrapWords(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  while (text.size() > width) {
    size_t cut = text.rfind(' ', width);
    if (cut == std::string_view::npos || cut == 0) cut = width;
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  lines.emplace_back(text);
  return lines;
}

}  // namespace

void SpeakingConsole::TellSmallView() {
  if (small_view_told_ || !console.created()) return;
  const ViewSize size = console.VisibleSize();
  if (size.columns >= kColumns && size.rows >= kRows) return;
  small_view_told_ = true;
  const std::string message = "O terminal tem " + Count(size.columns, "coluna", "colunas") + " e " +
                              Count(size.rows, "linha", "linhas") +
                              "; o console precisa de 80 por 25. Parte da tela fica fora de vista.";
  // The view follows the cursor, so lines no wider than the view are read
  // whole; the voice says the sentence in one piece.
  if (console.CursorColumn() > 1) console.ConsoleOutput("\r\n");
  const size_t width = static_cast<size_t>(std::min(size.columns, kColumns));
  for (const std::string& line : WrapWords(message, width)) console.ConsoleOutput(line + "\r\n");
  speech.SpeakText(message);
}

void SpeakingConsole::TellBrailleUnavailable() {
  if (!console.created() || !console.TakeBrailleUnavailable()) return;
  if (console.CursorColumn() > 1) console.ConsoleOutput("\r\n");
  WriteLineSpoken(Ansi("O teclado Braille não funciona aqui, só na janela do console."));
}

}  // namespace morventa
