// What the program takes from the environment it was started in. Read once,
// here and nowhere else, then handed down as options: every backend below is
// built from these, and a test builds its runtime from options of its own.
#pragma once

#include <string>
#include <vector>

#include "interpreter/runtime.h"
#include "platform/displays.h"

namespace morventa {

struct ProgramEnvironment {
  std::string console;     // MORVENTA_CONSOLE: window, terminal or plain
  std::string audio;       // MORVENTA_AUDIO: unset (the device), null, file:PATH
  std::string transcript;  // MORVENTA_TRANSCRIPT: the speech events' file
  std::string voice;       // MORVENTA_VOICE: "off" leaves speaking to the user's reader
  Displays displays;       // DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR
  std::string home;        // HOME, or the account's home when unset
  std::string config_home; // XDG_CONFIG_HOME
  std::string search_path; // PATH, where the clipboard's tools are looked for
  std::string window_id;   // WINDOWID: the terminal's X window, where the terminal names it
  std::string apertium_data; // APERTIUM_DATADIR: the local translator's data, as for its own command

  static ProgramEnvironment FromProcess();
};

// Where the configuration, the program and the user's home are.
ConfigLocations LocationsFor(const ProgramEnvironment& env);

// A runtime's options with every backend the environment asks for. The
// parameters arrive as Linux gave them (UTF-8 or not).
RuntimeOptions RuntimeOptionsFor(const ProgramEnvironment& env,
                                 const std::vector<std::string>& params);

// When the environment chose the sound device (MORVENTA_AUDIO unset) and
// none can be opened: says so on standard error, before any console covers
// it, and returns the same words (Windows-1252 lines) for the console to
// show and speak once it is up. Empty when there is nothing to tell, as when
// the user chose silence or a file.
std::vector<std::string> SoundDeviceNotice(const ProgramEnvironment& env, AudioOutput& audio);

}  // namespace morventa
