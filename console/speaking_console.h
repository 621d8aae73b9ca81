// The speaking console: the grid with its voice, what the line editor, menus
// and screen review work with. Every message of the system is shown and
// spoken through it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/console_window.h"
#include "console/line_editor.h"
#include "console/screen_review.h"
#include "platform/audio/audio_output.h"
#include "platform/desktop_launcher.h"
#include "speech/speech_service.h"
#include "speech/transcript.h"
#include "system/config.h"

namespace morventa {

// The backends of the speaking console, chosen by the program's entry. What
// is left empty is the quiet choice: no sound, a clipboard of the process's
// own, and the programs the user opens found on the usual path.
struct SpeakingConsoleOptions {
  ConfigLocations locations;
  FrontEndFactory front_end;
  // The clipboard when the front end brings none of its own.
  ClipboardFactory clipboard;
  Transcript transcript;
  std::unique_ptr<AudioOutput> audio;
  // The looping tone's own output, beside the voice.
  ToneGenerator::OutputFactory tone_audio;
  // Where the programs the user opens are looked for (a PATH value); empty,
  // the PATH the program inherited.
  std::string search_path;
  // Whether a signal asked the program to end; never when empty.
  std::function<bool()> ending_signalled;
  // The console's own voice stays silent: the user's screen reader speaks.
  bool voice_off = false;
  // Reaches a Braille display; none when empty.
  BrailleDisplay::Connector braille_display;
};

class SpeakingConsole {
 public:
  explicit SpeakingConsole(SpeakingConsoleOptions options);
  SpeakingConsole(const SpeakingConsole&) = delete;
  SpeakingConsole& operator=(const SpeakingConsole&) = delete;

  Config config;
  ConsoleWindow console;
  SpeechService speech;
  // What screen review remembers between visits.
  ReviewMemory review;
  LineEditorSettings line_editor;
  // Programs the user opens from the console (F12 in the line editor).
  DesktopLauncher launcher;

  // Starts the voice (see SpeechService::StartSpeech) after the low-vision
  // settings: with the magnifier on, the console opens at once.
  void StartSpeech(int speed, std::string_view sounds_dir);

  // Shown and spoken writes: every message of the system goes through these.
  void WriteSpoken(std::string_view ansi_text);
  void WriteLineSpoken(std::string_view ansi_text);
  void WriteNumberSpoken(int64_t n);

  // The end of the program (ConsoleWindow::EndProgram). After a normal end
  // in a window that stays up, the user is told so and how to leave, since
  // the title says it only to those who can see it.
  void EndProgram(bool normal_end);

  // Once in a run, when the front end is smaller than the grid: says so,
  // shown in lines as wide as the view and spoken. Called between script
  // lines, where a message cannot cut into what a command draws.
  void TellSmallView();
  // Once in a run, when the Braille keyboard was asked for where the front
  // end cannot give it; called where TellSmallView is.
  void TellBrailleUnavailable();
  // Both notices, between every two script lines: nothing but a compare
  // while the console has done nothing that could call for one.
  void TellNotices() {
    if (console.notice_serial() == notices_checked_) return;
    notices_checked_ = console.notice_serial();
    TellSmallView();
    TellBrailleUnavailable();
  }

 private:
  bool small_view_told_ = false;
  uint64_t notices_checked_ = 0;
};

}  // namespace morventa
