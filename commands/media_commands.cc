// The multimedia commands: tones and recorded messages through the program's
// own sound output, media files through the media-control commands.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_rules.h"
#include "commands/commands.h"
#include "interpreter/runtime.h"
#include "interpreter/variables.h"
#include "system/host_paths.h"

namespace morventa {
namespace {

constexpr int kToneRate = 44100;  // the highest frequency allowed, 20 kHz, stays below half of it
constexpr int kToneLimit = 20000;
constexpr int kFadeMs = 5;         // a square start or end of the wave clicks

// One tone as 16-bit mono samples. A frequency of 0 is a rest: silence for
// the duration, which keeps a script's rhythm.
std::vector<uint8_t> ToneSamples(int frequency, int duration_ms) {
  const int64_t count = int64_t{kToneRate} * duration_ms / 1000;
  const int64_t fade = std::min<int64_t>(int64_t{kToneRate} * kFadeMs / 1000, count / 2);
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * 2);
  const double step = 2 * std::numbers::pi * frequency / kToneRate;
  for (int64_t i = 0; i < count && frequency > 0; ++i) {
    double gain = 0.5;
    if (i < fade) gain *= static_cast<double>(i) / fade;
    if (count - 1 - i < fade) gain *= static_cast<double>(count - 1 - i) / fade;
    const auto sample = static_cast<int16_t>(std::lround(gain * 32767 * std::sin(step * i)));
    bytes[2 * i] = static_cast<uint8_t>(sample & 0xff);
    bytes[2 * i + 1] = static_cast<uint8_t>((sample >> 8) & 0xff);
  }
  return bytes;
}

bool AlarmeCommand(Runtime& rt, std::string_view args) {
  if (args.empty()) return false;
  int32_t frequency, duration;
  if (!EvaluateInteger(rt, args, frequency)) return false;
  args = TrimView(args);
  if (!EvaluateInteger(rt, args, duration)) return false;
  if (frequency < 0 || frequency > kToneLimit || duration < 0 || duration > kToneLimit) {
    return false;
  }
  if (duration == 0) return true;
  // The tone blocks the script, as a beep always has; a key still ends it
  // early, and stays queued for the script to read.
  WavePlayer& wave = rt.speech.wave_player();
  const std::vector<uint8_t> samples = ToneSamples(frequency, duration);
  if (wave.PlaySamples(samples.data(), samples.size(), kToneRate, 1, 16) != kAudioOk) return true;
  while (wave.WaveBusy()) rt.console.WaitEvents(10);
  return true;
}

bool MensagemCommand(Runtime& rt, std::string_view args) {
  std::string name;
  if (!EvaluateValue(rt, args, name)) return false;
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) name += ".wav";
  // A message that cannot be played is not the script's failure: the
  // recordings are the user's, and may be missing.
  rt.speech.wave_player().PlayWaveFile(ScriptName(FindIgnoringCase(rt.HostPath(name))));
  return true;
}

// A MIDI short message: the status byte, then the data bytes above it.
constexpr uint32_t ShortMessage(int status, int first, int second = 0) {
  return static_cast<uint32_t>(status) | static_cast<uint32_t>(first) << 8 |
         static_cast<uint32_t>(second) << 16;
}

constexpr int kNoteOn = 144;
constexpr int kProgramChange = 192;

// Reads the numbers of a MIDI operation, each in its range; nothing may
// follow the last.
bool MidiNumbers(Runtime& rt, std::string_view args, std::span<int> values,
                 std::span<const std::pair<int, int>> ranges) {
  for (size_t i = 0; i < values.size(); ++i) {
    args = TrimView(args);
    int32_t value;
    if (!EvaluateInteger(rt, args, value) || value < ranges[i].first || value > ranges[i].second) {
      return false;
    }
    values[i] = value;
  }
  return TrimView(args).empty();
}

bool MidiCommand(Runtime& rt, std::string_view args) {
  args = TrimView(args);
  if (args.empty()) return false;
  const std::string text = UpperText(args);
  if (text == "INICIA") {
    if (rt.midi) return false;
    rt.midi = MidiSynth::Open(rt.sound_font, rt.midi_audio());
    if (!rt.midi) return false;
    rt.midi->SendShortMessage(255);
    rt.midi->SendShortMessage(63);
    return true;
  }
  if (!rt.midi) return false;
  if (text == "TERMINA") {
    rt.midi.reset();
    return true;
  }
  if (text == "PANE") {
    for (int channel = 0; channel < 16; ++channel) {
      for (int note = 0; note < 128; ++note) rt.midi->SendShortMessage(ShortMessage(kNoteOn + channel, note));
    }
    return true;
  }
  const std::string operation = text.substr(0, 2);
  const std::string_view rest = TrimView(text.size() > 2 ? std::string_view(text).substr(2) : "");
  if (rest.empty()) return false;
  constexpr std::pair<int, int> kChannel{1, 16}, kByte{0, 127};
  int values[3] = {};
  if (operation == "NL") {
    const std::pair<int, int> ranges[] = {kChannel, kByte, kByte};
    if (!MidiNumbers(rt, rest, values, ranges)) return false;
    rt.midi->SendShortMessage(ShortMessage(kNoteOn + values[0] - 1, values[1], values[2]));
    return true;
  }
  if (operation == "ND") {
    const std::pair<int, int> ranges[] = {kChannel, kByte};
    if (!MidiNumbers(rt, rest, std::span(values, 2), ranges)) return false;
    rt.midi->SendShortMessage(ShortMessage(kNoteOn + values[0] - 1, values[1]));
    return true;
  }
  if (operation == "TT") {
    const std::pair<int, int> ranges[] = {kChannel, kByte};
    if (!MidiNumbers(rt, rest, std::span(values, 2), ranges)) return false;
    if (!rt.midi->SendShortMessage(ShortMessage(kProgramChange + values[0] - 1, values[1]))) {
      // Shown and spoken: the user hears why the instrument did not change.
      rt.WriteLineSpoken("erro em ProgramChange");
    }
    return true;
  }
  return false;
}

// How a "play ... wait" waits: the console stays alive, and a key ends it.
bool WaitStep(Runtime& rt) {
  rt.console.DelayMs(50);
  return !rt.console.KeyPending();
}

std::string SendMedia(Runtime& rt, std::string_view command) {
  return rt.media.Send(command, [&rt] { return WaitStep(rt); });
}

bool MciCommand(Runtime& rt, std::string_view args) {
  const auto variable = TakeVariable(rt, args);
  if (!variable) return false;
  std::string command;
  if (!EvaluateValue(rt, args, command) || !TrimView(args).empty()) return false;
  std::string reply = SendMedia(rt, command);
  // Scripts have always read the reply from a buffer of 1,024 bytes.
  if (reply.size() > 1023) reply.resize(1023);
  rt.interp.variables.Slot(*variable) = std::move(reply);
  return true;
}

bool TocaCommand(Runtime& rt, std::string_view args) {
  const bool background = TakeQuietSuffix(args);
  std::string name;
  if (!EvaluateValue(rt, args, name) || !TrimView(args).empty()) return false;
  // Quoted, so that a name with blanks is still one file.
  const std::string file = "\"" + name + "\"";
  if (background) {
    SendMedia(rt, "play " + file);
    return true;
  }
  SendMedia(rt, "open " + file + " alias myfile");
  SendMedia(rt, "play myfile");
  for (;;) {
    rt.console.DelayMs(100);
    const std::string mode = SendMedia(rt, "status myfile mode");
    if (rt.console.KeyPending() || mode != "playing") break;
  }
  // The key that stopped the sound has done its work.
  while (rt.console.KeyPending()) rt.console.TakeKey();
  SendMedia(rt, "stop myfile");
  SendMedia(rt, "close myfile");
  return true;
}

// A picture over the console's text, or none. The picture is decoded in
// every front end, so a script finds a broken file the same way everywhere;
// only the window shows it.
bool ImagemCommand(Runtime& rt, std::string_view args) {
  args = TrimView(args);
  if (args.empty()) {
    rt.console.PictureClear();
    return true;
  }
  const bool quiet = TakeQuietSuffix(args);
  std::string name;
  int32_t x = 0, y = 0;
  if (!args.empty()) {
    if (!EvaluateValue(rt, args, name)) return false;
    args = TrimView(args);
    if (!args.empty()) {
      if (!EvaluateInteger(rt, args, x)) return false;
      args = TrimView(args);
      if (!EvaluateInteger(rt, args, y) || !TrimView(args).empty()) return false;
    }
  }
  rt.console.PictureClear();
  if (TrimView(name).empty()) return true;
  if (!rt.console.PictureLoad(TrimView(name))) return quiet;
  rt.console.PictureShow(x, y);
  return true;
}

constexpr Command kMediaCommands[] = {
    {"MIDI", MidiCommand},
    {"ALARME", AlarmeCommand},
    {"MENSAGEM", MensagemCommand},
    {"MCI", MciCommand},
    {"TOCA", TocaCommand},
    {"IMAGEM", ImagemCommand},
};

}  // namespace

std::span<const Command> MediaCommands() { return kMediaCommands; }

}  // namespace morventa
