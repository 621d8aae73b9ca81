#include "platform/media/midi_synth.h"

#include <fluidsynth.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "platform/shared_library.h"

namespace morventa {
namespace {

#define FLUID_FUNCTIONS(X)                                                                \
  X(fluid_set_log_function) X(new_fluid_settings) X(delete_fluid_settings)                \
  X(fluid_settings_setnum) X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload) \
  X(fluid_synth_write_s16) X(fluid_synth_noteoff) X(fluid_synth_noteon) X(fluid_synth_cc) \
  X(fluid_synth_program_change) X(fluid_synth_pitch_bend) X(fluid_synth_system_reset)

// FluidSynth and the sixty libraries it brings are loaded by the first MIDI
// command, not by every script. Without the library MIDI is absent, as it is
// without a sound font.
MORVENTA_LIBRARY_TABLE(Fluid, FluidLibrary, FLUID_FUNCTIONS, MORVENTA_FLUIDSYNTH_SONAME)

constexpr int kRate = 44100;
// Rendered in steps of 10 ms, kept at most 50 ms ahead of the clock: a note
// starts late by no more than that.
constexpr int kStepFrames = kRate / 100;
constexpr std::chrono::milliseconds kLead{50};

// The synthesizer's own reports would land on the terminal the console draws
// on; what went wrong reaches the user as the command's failure.
void QuietLogs(const Fluid& fluid) {
  static const bool quiet = [&fluid] {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
      fluid.fluid_set_log_function(level, nullptr, nullptr);
    }
    return true;
  }();
  (void)quiet;
}

}  // namespace

struct MidiSynth::Engine {
  explicit Engine(const Fluid& library) : fluid(library) {}

  const Fluid& fluid;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  std::unique_ptr<AudioOutput> output;
  std::atomic<bool> running{true};
  std::thread renderer;

  ~Engine() {
    running = false;
    if (renderer.joinable()) renderer.join();
    if (output && output->IsOpen()) output->Close();
    if (synth) fluid.delete_fluid_synth(synth);
    if (settings) fluid.delete_fluid_settings(settings);
  }

  void Render() {
    std::vector<int16_t> block(kStepFrames * 2);
    const auto start = std::chrono::steady_clock::now();
    int64_t frames = 0;
    uint32_t tag = 0;
    while (running) {
      const auto due = start + std::chrono::milliseconds(frames * 1000 / kRate) - kLead;
      std::this_thread::sleep_until(due);
      fluid.fluid_synth_write_s16(synth, kStepFrames, block.data(), 0, 2, block.data(), 1, 2);
      output->Write(tag++, reinterpret_cast<const uint8_t*>(block.data()), block.size() * 2);
      // Nobody waits on these blocks: the clock paces them.
      output->TakeFinished();
      frames += kStepFrames;
    }
  }
};

std::unique_ptr<MidiSynth> MidiSynth::Open(const std::string& sound_font,
                                           std::unique_ptr<AudioOutput> output) {
  std::error_code error;
  if (!output || !std::filesystem::is_regular_file(sound_font, error)) return nullptr;
  const Fluid* fluid = FluidLibrary();
  if (!fluid) return nullptr;
  QuietLogs(*fluid);
  auto engine = std::make_unique<Engine>(*fluid);
  engine->settings = fluid->new_fluid_settings();
  if (!engine->settings) return nullptr;
  fluid->fluid_settings_setnum(engine->settings, "synth.sample-rate", kRate);
  // The synthesizer's own drivers stay unused: the sound comes to us.
  engine->synth = fluid->new_fluid_synth(engine->settings);
  if (!engine->synth ||
      fluid->fluid_synth_sfload(engine->synth, sound_font.c_str(), 1) == FLUID_FAILED) {
    return nullptr;
  }
  engine->output = std::move(output);
  if (engine->output->Open({kRate, 16, 2}) != kAudioOk) return nullptr;
  engine->renderer = std::thread([e = engine.get()] { e->Render(); });
  return std::unique_ptr<MidiSynth>(new MidiSynth(std::move(engine)));
}

MidiSynth::MidiSynth(std::unique_ptr<Engine> engine) : engine_(std::move(engine)) {}

MidiSynth::~MidiSynth() = default;

bool MidiSynth::SendShortMessage(uint32_t message) {
  const int status = message & 0xff;
  const int first = message >> 8 & 0x7f;
  const int second = message >> 16 & 0x7f;
  const int channel = status & 0x0f;
  fluid_synth_t* synth = engine_->synth;
  const Fluid& fluid = engine_->fluid;
  switch (status & 0xf0) {
    case 0x80:
      return fluid.fluid_synth_noteoff(synth, channel, first) == FLUID_OK;
    case 0x90:
      // A note-on of velocity 0 is a note-off, and an unsounded note to end
      // is no failure.
      if (second == 0) {
        fluid.fluid_synth_noteoff(synth, channel, first);
        return true;
      }
      return fluid.fluid_synth_noteon(synth, channel, first, second) == FLUID_OK;
    case 0xb0:
      return fluid.fluid_synth_cc(synth, channel, first, second) == FLUID_OK;
    case 0xc0:
      return fluid.fluid_synth_program_change(synth, channel, first) == FLUID_OK;
    case 0xe0:
      return fluid.fluid_synth_pitch_bend(synth, channel, first | second << 7) == FLUID_OK;
  }
  if (status == 0xff) return fluid.fluid_synth_system_reset(synth) == FLUID_OK;
  // Anything else (a lone data byte) has nothing to sound.
  return true;
}

}  // namespace morventa
