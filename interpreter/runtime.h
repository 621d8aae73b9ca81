// The whole running system: the speaking console, the interpreter's state and
// what the commands keep between lines, owned by one object so that a test
// can build a fresh one. The program's entry chooses every backend and builds
// it from RuntimeOptions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/menu.h"
#include "console/speaking_console.h"
#include "interpreter/dispatch.h"
#include "interpreter/interpreter_state.h"
#include "net/socket_channel.h"
#include "platform/desktop.h"
#include "platform/media/midi_synth.h"
#include "platform/windows/desktop_control.h"
#include "system/accessibility.h"
#include "system/byte_file.h"
#include "system/channels.h"
#include "system/files.h"
#include "system/local_translation.h"
#include "system/media_control.h"
#include "system/programs.h"
#include "system/sensor_keypad.h"

namespace morventa {

struct RuntimeOptions : SpeakingConsoleOptions {
  // The whole vocabulary the scripts may use.
  const CommandTable* commands = nullptr;
  // The X display around the console (ESPERA with a title, LE MOUSE); none
  // when empty.
  std::string x11_display;
  // The X display whose windows JANELA finds and where DIGITA, ACIONA and
  // CLICA send their input; none when empty (no display, or Wayland).
  std::string window_display;
  std::vector<std::string> params;  // Windows-1252, as the script sees them
  // The X window of the terminal the program runs in, which EXECUTA watches
  // when the console has no window of its own; 0 when unknown.
  unsigned long terminal_window = 0;
  // Where media files (TOCA, MCI) play: the desktop's sound server, or else
  // the output media_audio makes (none when empty: quiet).
  bool media_sound_server = false;
  MediaControl::OutputFactory media_audio;
  // The General MIDI sound font of MIDI INICIA, and the output its notes
  // play through (none when empty: quiet).
  std::string sound_font;
  MediaControl::OutputFactory midi_audio;
  // The parallel port SENSOR scans; the first port's device when unset.
  SensorKeypad::PortOpener parallel_port;
  // Where TRADUZ finds the engine that translates on this machine.
  LocalTranslatorSettings local_translator;
};

class Runtime : public SpeakingConsole {
 public:
  explicit Runtime(RuntimeOptions options);

  const CommandTable& commands;
  InterpreterState interp;
  // The one menu, from MENU CRIA to MENU TERMINA.
  std::optional<MenuList> menu;
  // The window in front and the mouse pointer (ESPERA, LE MOUSE).
  Desktop desktop;
  // Other programs' windows and synthetic input (JANELA, DIGITA, ACIONA ...).
  DesktopControl windows;
  std::vector<std::string> params;
  // The media files TOCA and MCI opened, by alias.
  MediaControl media;
  // The MIDI output, from MIDI INICIA to MIDI TERMINA.
  std::string sound_font;
  MediaControl::OutputFactory midi_audio;
  std::unique_ptr<MidiSynth> midi;
  // Status of the last file, network or window operation, read by CHECA.
  int operation_status = 0;
  // What CONECTA and ATIVASSL share for the whole run. Declared before the
  // channels, whose connections read it until they close.
  NetworkSettings network;
  // Channels #0 to #9, the byte buffer with its binary file, and the
  // directory search of BUSCA.
  ChannelTable channels;
  ByteFile byte_file;
  DirectorySearch search;
  // The program EXECUTA with three "&" started, fed by ENVIACMD and read by
  // LE CONSOLE; and the terminal's window (see RuntimeOptions).
  PipedChild piped_child;
  unsigned long terminal_window;
  // Other programs' focus and objects (MSAA), and the keypad (SENSOR).
  Accessibility accessibility;
  SensorKeypad sensor;
  // Texts translated on this machine (TRADUZ).
  LocalTranslation translation;

  // A file or directory name from the script as the system wants it.
  std::string HostPath(std::string_view ansi_name) const;
};

}  // namespace morventa
