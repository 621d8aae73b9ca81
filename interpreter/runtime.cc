#include "interpreter/runtime.h"

#include <stdexcept>
#include <utility>

#include "system/host_paths.h"

namespace morventa {
namespace {

MediaControl::OutputFactory MediaOutput(const RuntimeOptions& options) {
  if (options.media_sound_server) return nullptr;
  if (options.media_audio) return options.media_audio;
  return [] { return MakeNullAudioOutput(); };
}

const CommandTable& Required(const CommandTable* commands) {
  if (!commands) throw std::invalid_argument("a runtime needs its command table");
  return *commands;
}

}  // namespace

Runtime::Runtime(RuntimeOptions options)
    : SpeakingConsole(std::move(static_cast<SpeakingConsoleOptions&>(options))),
      commands(Required(options.commands)),
      desktop(std::move(options.x11_display)),
      windows(std::move(options.window_display)),
      params(std::move(options.params)),
      media(MediaOutput(options), config.locations().home_dir),
      sound_font(std::move(options.sound_font)),
      midi_audio(options.midi_audio ? std::move(options.midi_audio)
                                    : [] { return MakeNullAudioOutput(); }),
      terminal_window(options.terminal_window),
      accessibility(console),
      sensor(options.parallel_port
                 ? std::move(options.parallel_port)
                 : SensorKeypad::PortOpener([] { return OpenParallelPort(kParallelPortDevice); })),
      translation(console, std::move(options.local_translator)) {}

std::string Runtime::HostPath(std::string_view ansi_name) const {
  return morventa::HostPath(ansi_name, config.locations().home_dir);
}

}  // namespace morventa
