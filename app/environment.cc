#include "app/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "app/command_table.h"
#include "base/text_encoding.h"
#include "platform/audio/audio_output.h"
#include "platform/braille/braille_link.h"
#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "platform/front_ends.h"
#include "platform/signals.h"

namespace morventa {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string ProgramDirectory() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  const std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(".");
  const size_t slash = exe.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : exe.substr(0, slash);
  return dir.empty() ? "/" : dir;
}

// What a blind user hears instead of silence they cannot explain: one line
// on standard error, two on the console, each within its 80 columns.
constexpr const char* kNoSoundDevice[] = {
    "Nenhum dispositivo de som foi encontrado; a voz fica muda.",
    "Escolha outro com MORVENTA_AUDIO (veja o README).",
};

// The X window of the terminal we run in: the one the terminal names, else
// the one in front as the program starts, where the user has just typed its
// name. Watched only when the console has no window of its own.
unsigned long TerminalWindow(const ProgramEnvironment& env) {
  char* end = nullptr;
  const unsigned long named = std::strtoul(env.window_id.c_str(), &end, 10);
  if (!env.window_id.empty() && *end == '\0' && named != 0) return named;
  if (env.displays.x11.empty()) return 0;
  return Desktop(env.displays.x11).ActiveWindowId().value_or(0);
}

}  // namespace

ProgramEnvironment ProgramEnvironment::FromProcess() {
  ProgramEnvironment env;
  env.console = Variable("MORVENTA_CONSOLE");
  env.audio = Variable("MORVENTA_AUDIO");
  env.transcript = Variable("MORVENTA_TRANSCRIPT");
  env.voice = Variable("MORVENTA_VOICE");
  env.displays.x11 = Variable("DISPLAY");
  env.displays.wayland = Variable("WAYLAND_DISPLAY");
  env.displays.runtime_dir = Variable("XDG_RUNTIME_DIR");
  env.home = Variable("HOME");
  if (env.home.empty()) {
    // A program started without HOME (from a service) still has an account.
    const passwd* pw = getpwuid(getuid());
    env.home = pw && pw->pw_dir ? pw->pw_dir : "/";
  }
  env.config_home = Variable("XDG_CONFIG_HOME");
  env.search_path = Variable("PATH");
  env.window_id = Variable("WINDOWID");
  env.apertium_data = Variable("APERTIUM_DATADIR");
  return env;
}

ConfigLocations LocationsFor(const ProgramEnvironment& env) {
  ConfigLocations loc;
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the rule asks.
  const std::string base =
      !env.config_home.empty() && env.config_home[0] == '/' ? env.config_home : env.home + "/.config";
  loc.user_dir = BoundaryToAnsi(base + "/Orbela");
  loc.system_dir = "/etc";
  loc.program_dir = BoundaryToAnsi(ProgramDirectory());
  loc.home_dir = env.home;
  return loc;
}

namespace {

// The General MIDI sound font the system's packages installed; empty when
// none is, and MIDI INICIA then fails as it would without a MIDI device.
std::string GeneralMidiFont() {
  const char* const kFonts[] = {"/usr/share/sounds/sf2/default-GM.sf2",
                                "/usr/share/sounds/sf2/FluidR3_GM.sf2"};
  for (const char* font : kFonts) {
    std::error_code error;
    if (std::filesystem::is_regular_file(font, error)) return font;
  }
  return {};
}

}  // namespace

RuntimeOptions RuntimeOptionsFor(const ProgramEnvironment& env,
                                 const std::vector<std::string>& params) {
  RuntimeOptions options;
  options.locations = LocationsFor(env);
  options.front_end = ChooseFrontEnd(env.console, env.displays);
  options.clipboard = [displays = env.displays, path = env.search_path] {
    return ChooseClipboard(displays, path);
  };
  if (!env.transcript.empty()) {
    options.transcript = Transcript(env.transcript);
    if (!options.transcript.active()) {
      // The run goes on without it; whoever asked for it learns why it stays empty.
      std::fprintf(stderr, "morventa: a transcrição da fala não pode ser gravada em %s (%s)\n",
                   env.transcript.c_str(), std::strerror(errno));
    }
  }
  options.audio = MakeAudioOutput(env.audio);
  options.tone_audio = [audio = env.audio] { return MakeAudioOutput(audio, "tom"); };
  // Media files reach the sound device through the desktop's sound server,
  // which mixes them with everything else; only a capture or silence needs
  // the sound to come to us.
  options.media_sound_server = SelectsSoundDevice(env.audio);
  options.media_audio = [audio = env.audio] { return MakeAudioOutput(audio, "midia"); };
  options.sound_font = GeneralMidiFont();
  options.midi_audio = [audio = env.audio] { return MakeAudioOutput(audio, "notas"); };
  options.search_path = env.search_path;
  if (!env.apertium_data.empty()) options.local_translator.data_dir = env.apertium_data;
  options.local_translator.search_path = env.search_path;
  // Any other value speaks: a mistyped one must not leave the user in silence.
  options.voice_off = env.voice == "off";
  options.ending_signalled = EndingSignalled;
  options.braille_display = ConnectBrailleDisplay;
  options.commands = &LanguageCommands();
  options.x11_display = env.displays.x11;
  // On a Wayland desktop an X display (Xwayland) shows only the few programs
  // that still speak X: windows are neither found nor sent input there.
  if (!WaylandDisplayAnswers(env.displays.wayland, env.displays.runtime_dir)) {
    options.window_display = env.displays.x11;
  }
  options.terminal_window = TerminalWindow(env);
  for (const auto& p : params) options.params.push_back(BoundaryToAnsi(p));
  return options;
}

std::vector<std::string> SoundDeviceNotice(const ProgramEnvironment& env, AudioOutput& audio) {
  if (!SelectsSoundDevice(env.audio)) return {};
  // The program's own recorded format, which every device plays. A device
  // that opens is closed again at once: the first sound opens it in its own
  // format anyway.
  const int status = audio.Open({11025, 8, 1});
  audio.Close();
  if (status != kAudioNoDriver) return {};
  std::fprintf(stderr, "morventa: %s %s\n", kNoSoundDevice[0], kNoSoundDevice[1]);
  std::vector<std::string> lines;
  for (const char* line : kNoSoundDevice) lines.push_back(Ansi(line));
  return lines;
}

}  // namespace morventa
