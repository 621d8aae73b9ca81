// Tones and recorded messages, heard through a captured sound output.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/unit/runtime_fixture.h"
#include "tests/unit/wave_fixtures.h"

namespace morventa::testing {
namespace {

// Upward zero crossings per second of 16-bit mono samples: the frequency of
// a pure tone.
double MeasuredFrequency(const Wave& wave) {
  int crossings = 0;
  int16_t previous = 0;
  const size_t frames = wave.data.size() / 2;
  for (size_t i = 0; i < frames; ++i) {
    const auto sample = static_cast<int16_t>(wave.data[2 * i] | wave.data[2 * i + 1] << 8);
    if (previous < 0 && sample >= 0) ++crossings;
    previous = sample;
  }
  return crossings * static_cast<double>(wave.rate) / frames;
}

// A sound that stops short of a full block ends on silence.
Bytes AsPlayed(Bytes data) {
  data.back() = 128;
  return data;
}

class MediaCommands : public ::testing::Test {
 protected:
  MediaCommands()
      : capture_(MakeEmptyDir()),
        t_({}, {}, MakeFileAudioOutput(capture_ + "/saida.wav")) {}
  ~MediaCommands() override { std::filesystem::remove_all(capture_); }

  Wave Captured() { return ReadWave(capture_ + "/saida.wav"); }

  std::string capture_;
  TestRuntime t_;
};

TEST_F(MediaCommands, AlarmeSoundsTheFrequencyForTheDuration) {
  ASSERT_TRUE(t_.Line("alarme 440 500"));
  const Wave wave = Captured();
  ASSERT_TRUE(wave.valid);
  ASSERT_EQ(wave.bits, 16);
  ASSERT_EQ(wave.channels, 1);
  EXPECT_EQ(wave.data.size() / 2, static_cast<size_t>(wave.rate / 2));
  EXPECT_NEAR(MeasuredFrequency(wave), 440, 4);
}

TEST_F(MediaCommands, AlarmeOfNoFrequencyIsARestAndOfNoDurationIsNothing) {
  ASSERT_TRUE(t_.Line("alarme 0 100"));
  Wave wave = Captured();
  ASSERT_TRUE(wave.valid);
  EXPECT_EQ(wave.data.size() / 2, static_cast<size_t>(wave.rate / 10));
  EXPECT_EQ(wave.data, Bytes(wave.data.size(), 0));
  ASSERT_TRUE(t_.Line("alarme 20000 0"));
  EXPECT_EQ(Captured().data.size(), wave.data.size());
}

TEST_F(MediaCommands, AlarmeFailsOnValuesItCannotSound) {
  const char* lines[] = {
      "alarme",           "alarme 440",      "alarme 440 30000", "alarme 20001 10",
      "alarme -1 10",     "alarme 440 -1",   "alarme \"la\" 10", "alarme 440 (",
  };
  for (const char* line : lines) EXPECT_FALSE(t_.Line(line)) << line;
  EXPECT_FALSE(std::filesystem::exists(capture_ + "/saida.wav"));
}

TEST_F(MediaCommands, AKeyEndsTheAlarmeAndStaysForTheScript) {
  t_.Type("x");
  ASSERT_TRUE(t_.Line("alarme 440 20000"));
  EXPECT_LT(Captured().data.size(), 20000u * 44100 / 1000 * 2);
  EXPECT_TRUE(t_.rt().console.KeyPending());
}

struct MessageCase {
  const char* on_disk;
  const char* line;
};

TEST_F(MediaCommands, MensagemFindsTheRecordingWhateverTheCaseOfItsName) {
  const MessageCase cases[] = {
      {"OLA.WAV", "mensagem \"{dir}/ola\""},
      {"BOM.WAV", "mensagem \"{dir}/bom.wav\""},
      {"tchau.wav", "mensagem \"{dir}/TCHAU\""},
      {"Até.Wav", "mensagem \"{dir}/ATÉ.wav\""},
      {"exato.wav", "mensagem \"{dir}/exato.wav\""},
  };
  uint8_t level = 10;
  size_t played = 0;
  for (const MessageCase& c : cases) {
    const Bytes data(300, level);
    WriteBytes(t_.dir() + "/" + c.on_disk, WaveFile(11025, 8, 1, data));
    std::string line = c.line;
    line.replace(line.find("{dir}"), 5, t_.dir());
    ASSERT_TRUE(t_.Line(line)) << line;
    const Wave wave = Captured();
    ASSERT_EQ(wave.data.size(), played + data.size()) << c.on_disk;
    EXPECT_EQ(Bytes(wave.data.begin() + played, wave.data.end()), AsPlayed(data)) << c.on_disk;
    played = wave.data.size();
    level += 10;
  }
}

TEST_F(MediaCommands, TheExactNameComesBeforeOneThatDiffersInCase) {
  WriteBytes(t_.dir() + "/OLA.WAV", WaveFile(11025, 8, 1, Bytes(300, 1)));
  WriteBytes(t_.dir() + "/ola.wav", WaveFile(11025, 8, 1, Bytes(300, 2)));
  ASSERT_TRUE(t_.Line("mensagem \"" + t_.dir() + "/ola.wav\""));
  EXPECT_EQ(Captured().data, AsPlayed(Bytes(300, 2)));
}

TEST_F(MediaCommands, AMissingMessageIsSilentSuccess) {
  EXPECT_TRUE(t_.Line("mensagem \"" + t_.dir() + "/nada\""));
  EXPECT_TRUE(t_.Line("mensagem \"" + t_.dir() + "/pasta/nada\""));
  EXPECT_FALSE(std::filesystem::exists(capture_ + "/saida.wav"));
  EXPECT_EQ(t_.TakeWritten(), "");
  EXPECT_FALSE(t_.Line("mensagem"));
}

}  // namespace
}  // namespace morventa::testing
