// MIDI through the General MIDI synthesizer, heard in a captured output.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "tests/unit/runtime_fixture.h"
#include "tests/unit/wave_fixtures.h"

namespace morventa::testing {
namespace {

constexpr const char* kFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// The left channel of 16-bit stereo, as numbers.
std::vector<double> Left(const Wave& wave, size_t from_frame, size_t frames) {
  std::vector<double> samples;
  for (size_t i = from_frame; i < from_frame + frames && (i + 1) * 4 <= wave.data.size(); ++i) {
    samples.push_back(static_cast<int16_t>(wave.data[4 * i] | wave.data[4 * i + 1] << 8));
  }
  return samples;
}

// The power of one frequency in the samples (Goertzel).
double Power(const std::vector<double>& samples, double frequency, int rate) {
  const double k = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
  double s1 = 0, s2 = 0;
  for (double x : samples) {
    const double s0 = x + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

double Rms(const std::vector<double>& samples) {
  double sum = 0;
  for (double x : samples) sum += x * x;
  return samples.empty() ? 0 : std::sqrt(sum / samples.size());
}

class Midi : public ::testing::Test {
 protected:
  explicit Midi(std::string font = kFont)
      : capture_(MakeEmptyDir()), t_([&](RuntimeOptions& options) {
          options.sound_font = font;
          options.midi_audio = [path = capture_ + "/midi.wav"] { return MakeFileAudioOutput(path); };
        }) {}
  ~Midi() override { std::filesystem::remove_all(capture_); }

  // The synthesizer plays in real time: the script's pauses are the music's.
  void Wait(int ms) { t_.rt().console.DelayMs(ms); }
  Wave Captured() { return ReadWave(capture_ + "/midi.wav"); }

  std::string capture_;
  TestRuntime t_;
};

TEST_F(Midi, APianoA4SoundsAt440Hertz) {
  ASSERT_TRUE(t_.Line("midi inicia"));
  ASSERT_TRUE(t_.Line("midi tt 1 0"));
  ASSERT_TRUE(t_.Line("midi nl 1 69 100"));
  Wait(600);
  ASSERT_TRUE(t_.Line("midi nd 1 69"));
  ASSERT_TRUE(t_.Line("midi termina"));
  const Wave wave = Captured();
  ASSERT_TRUE(wave.valid);
  ASSERT_EQ(wave.rate, 44100);
  const std::vector<double> note = Left(wave, 0, wave.data.size() / 4);
  ASSERT_GT(Rms(note), 100);
  const double a4 = Power(note, 440, wave.rate);
  for (double other : {415.3, 466.2, 330.0, 587.3}) EXPECT_GT(a4, 20 * Power(note, other, wave.rate)) << other;
}

TEST_F(Midi, PaneSilencesEveryNote) {
  ASSERT_TRUE(t_.Line("midi inicia"));
  ASSERT_TRUE(t_.Line("midi tt 1 19"));  // an organ holds its notes
  ASSERT_TRUE(t_.Line("midi nl 1 60 110"));
  ASSERT_TRUE(t_.Line("midi nl 16 67 110"));
  Wait(400);
  const size_t sounding = Captured().data.size() / 4;
  ASSERT_TRUE(t_.Line("midi pane"));
  Wait(1500);
  ASSERT_TRUE(t_.Line("midi termina"));
  const Wave wave = Captured();
  const double loud = Rms(Left(wave, sounding - 8820, 8820));
  const double after = Rms(Left(wave, wave.data.size() / 4 - 8820, 8820));
  ASSERT_GT(loud, 300);
  EXPECT_LT(after, loud / 100);
}

TEST_F(Midi, StatesAndRanges) {
  struct Case {
    const char* line;
    bool succeeds;
  };
  const Case cases[] = {
      {"midi nl 1 60 100", false},   // not started
      {"midi pane", false},          {"midi termina", false},
      {"midi", false},               {"midi inicia", true},
      {"midi inicia", false},        {"midi nl 17 60 100", false},
      {"midi nl 0 60 100", false},   {"midi nl 1 128 100", false},
      {"midi nl 1 60 128", false},   {"midi nl 1 -1 100", false},
      {"midi nl 1 60", false},       {"midi nl 1 60 100 5", false},
      {"midi nl", false},            {"midi nl 1 \"do\" 100", false},
      {"midi xx 1 60", false},       {"midi nd 1 60 100", false},
      {"midi tt 1 128", false},      {"midi tt 1", false},
      {"midi Nl 16 127 127", true},  {"midi nd 16 127", true},
      {"midi nd 1 60", true},        {"midi tt 10 0", true},
      {"midi pane", true},           {"midi termina", true},
      {"midi nd 1 60", false},       {"midi inicia", true},
      {"midi termina", true},
  };
  for (const Case& c : cases) EXPECT_EQ(t_.Line(c.line), c.succeeds) << c.line;
  EXPECT_EQ(t_.TakeWritten(), "");
}

// The synthesizer's library is opened by the first INICIA and kept: a second
// start after TERMINA sounds as the first did.
TEST_F(Midi, StartedAgainAfterTerminaStillSounds) {
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(t_.Line("midi inicia")) << round;
    ASSERT_TRUE(t_.Line("midi nl 1 69 100")) << round;
    Wait(400);
    ASSERT_TRUE(t_.Line("midi termina")) << round;
    const Wave wave = Captured();
    ASSERT_TRUE(wave.valid) << round;
    const std::vector<double> note = Left(wave, 0, wave.data.size() / 4);
    EXPECT_GT(Rms(note), 100) << round;
    std::filesystem::remove(capture_ + "/midi.wav");
  }
}

class MidiWithoutFont : public Midi {
 protected:
  MidiWithoutFont() : Midi("/nenhum/lugar/gm.sf2") {}
};

TEST_F(MidiWithoutFont, IniciaFailsAndNothingPlays) {
  EXPECT_FALSE(t_.Line("midi inicia"));
  EXPECT_FALSE(t_.Line("midi nl 1 60 100"));
  EXPECT_EQ(t_.TakeWritten(), "");
  EXPECT_FALSE(std::filesystem::exists(capture_ + "/midi.wav"));
}

}  // namespace
}  // namespace morventa::testing
