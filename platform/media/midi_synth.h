// The MIDI output: a General MIDI synthesizer (FluidSynth) that renders into
// one of our own sound outputs, paced by the clock, so the notes are heard
// where every other sound of the program is, and a capture holds them too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/audio_output.h"

namespace morventa {

class MidiSynth {
 public:
  // The synthesizer with the sound font's instruments, playing into output;
  // nothing when the font cannot be loaded or the output opened.
  static std::unique_ptr<MidiSynth> Open(const std::string& sound_font,
                                         std::unique_ptr<AudioOutput> output);
  ~MidiSynth();
  MidiSynth(const MidiSynth&) = delete;
  MidiSynth& operator=(const MidiSynth&) = delete;

  // One packed short message: status byte, then the first data byte times
  // 256, then the second times 65,536. False when the synthesizer refused it.
  bool SendShortMessage(uint32_t message);

  struct Engine;

 private:
  explicit MidiSynth(std::unique_ptr<Engine> engine);
  std::unique_ptr<Engine> engine_;
};

}  // namespace morventa
