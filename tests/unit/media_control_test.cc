// MCI and TOCA over real media files the tests make, played into a captured
// sound output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/run_program.h"
#include "tests/unit/runtime_fixture.h"
#include "tests/unit/wave_fixtures.h"

namespace morventa::testing {
namespace {

// Half a second of a rising pattern, 16-bit stereo at 44,100 frames per
// second: the format the capture keeps, so what is heard can be compared
// byte for byte.
Bytes Pattern(int frames) {
  Bytes data(static_cast<size_t>(frames) * 4);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 4);
  return data;
}

class MediaControlTest : public ::testing::Test {
 protected:
  MediaControlTest()
      : capture_(MakeEmptyDir()), t_([this](RuntimeOptions& options) {
          options.media_audio = [path = capture_ + "/saida.wav"] { return MakeFileAudioOutput(path); };
        }) {}
  ~MediaControlTest() override { std::filesystem::remove_all(capture_); }

  std::string Mci(const std::string& command) {
    EXPECT_TRUE(t_.Line("mci r \"" + command + "\"")) << command;
    return t_.Var("r");
  }
  std::string Path(const std::string& name) { return t_.dir() + "/" + name; }
  Wave Captured() { return ReadWave(capture_ + "/saida.wav"); }
  std::string MakeWave(const std::string& name, int frames) {
    WriteBytes(Path(name), WaveFile(44100, 16, 2, Pattern(frames)));
    return Path(name);
  }

  std::string capture_;
  TestRuntime t_;
};

TEST_F(MediaControlTest, ModesFollowTheCommandsOnAWaveFile) {
  const std::string file = MakeWave("som.wav", 22050);
  struct Step {
    const char* command;
    const char* reply;
  };
  const std::string open = "open " + file + " type waveaudio alias a";
  const Step steps[] = {
      {open.c_str(), ""},
      {"set a time format milliseconds", ""},
      {"status a ready", "true"},
      {"status a mode", "stopped"},
      {"status a length", "500"},
      {"status a position", "0"},
      {"status A Mode", "stopped"},
      {"play a", ""},
      {"status a mode", "playing"},
      {"pause a", ""},
      {"status a mode", "paused"},
      {"resume a", ""},
      {"status a mode", "playing"},
      {"stop a", ""},
      {"status a mode", "stopped"},
      {"seek a to 200", ""},
      {"status a position", "200"},
      {"seek a to end", ""},
      {"status a position", "500"},
      {"seek a to start", ""},
      {"status a position", "0"},
      {"close a", ""},
      {"status a mode", ""},
  };
  for (const Step& step : steps) EXPECT_EQ(Mci(step.command), step.reply) << step.command;
}

TEST_F(MediaControlTest, WhatIsPlayedIsTheFileAsItStands) {
  const std::string file = MakeWave("som.wav", 11025);
  EXPECT_EQ(Mci("open " + file + " alias som"), "");
  EXPECT_EQ(Mci("play som wait"), "");
  EXPECT_EQ(Mci("status som mode"), "stopped");
  EXPECT_EQ(Mci("status som position"), "250");
  const Wave wave = Captured();
  ASSERT_TRUE(wave.valid);
  EXPECT_EQ(wave.rate, 44100);
  EXPECT_EQ(wave.channels, 2);
  EXPECT_TRUE(wave.data == Pattern(11025)) << wave.data.size() << " bytes heard";
}

TEST_F(MediaControlTest, PlayFromToPlaysThatStretch) {
  const std::string file = MakeWave("som.wav", 44100);
  Mci("open " + file + " alias s");
  Mci("play s from 100 to 300 wait");
  EXPECT_EQ(Mci("status s mode"), "stopped");
  const Wave wave = Captured();
  const Bytes whole = Pattern(44100);
  ASSERT_EQ(wave.data.size(), Bytes(whole.begin() + 4410 * 4, whole.begin() + 13230 * 4).size());
  EXPECT_TRUE(wave.data == Bytes(whole.begin() + 4410 * 4, whole.begin() + 13230 * 4));
}

TEST_F(MediaControlTest, CompressedFilesHaveTheirLengthAndPlayWhole) {
  // One second of tone in each format scripts play, encoded as a user's
  // programs would.
  struct Format {
    const char* name;
    std::vector<std::string> encoder;
  };
  const Format formats[] = {
      {"som.ogg", {"vorbisenc", "!", "oggmux"}},
      {"som.flac", {"flacenc"}},
      {"som.mp3", {"lamemp3enc", "!", "id3v2mux"}},
  };
  for (const auto& format : formats) {
    const std::string file = Path(format.name);
    std::vector<std::string> command = {"/usr/bin/gst-launch-1.0", "-q", "audiotestsrc", "num-buffers=43",
                                        "samplesperbuffer=1024", "!", "audio/x-raw,rate=44100,channels=1", "!"};
    command.insert(command.end(), format.encoder.begin(), format.encoder.end());
    command.insert(command.end(), {"!", "filesink", "location=" + file});
    const ProgramResult made = RunProgram(command, "", {}, t_.dir());
    ASSERT_EQ(made.status, 0) << format.name << ": " << made.err;
    Mci("open " + file + " alias o");
    EXPECT_EQ(Mci("status o mode"), "stopped") << format.name;
    const int length = std::atoi(Mci("status o length").c_str());
    // MP3 pads the end of its last frame.
    EXPECT_NEAR(length, 1000, 60) << format.name;
    // One output serves every file played: this file's sound is what it grew by.
    const Wave before = Captured();
    const size_t heard_before = before.valid ? before.data.size() : 0;
    Mci("play o wait");
    EXPECT_EQ(Mci("status o mode"), "stopped") << format.name;
    const Wave wave = Captured();
    EXPECT_NEAR(static_cast<double>(wave.data.size() - heard_before) / (wave.rate * wave.channels * 2), 1.0, 0.06)
        << format.name;
    Mci("close o");
  }
}

TEST_F(MediaControlTest, FailuresAnswerNothing) {
  MakeWave("som.wav", 4410);
  WriteBytes(Path("texto.wav"), "isto não é som");
  const std::string commands[] = {
      "open " + Path("nada.wav") + " alias n", "status n mode",
      "open " + Path("texto.wav") + " alias t", "status t mode",
      "open " + Path("som.wav") + " alias s", "open " + Path("som.wav") + " alias s",
      "open " + Path("som.wav") + " alias x sobra", "status x mode",
      "play s from x", "seek s to x", "status s", "status s volume",
      "toca s", "", "play", "close", "close nada",
  };
  for (const std::string& command : commands) EXPECT_EQ(Mci(command), "") << command;
  EXPECT_FALSE(t_.Line("mci"));
  EXPECT_FALSE(t_.Line("mci r"));
  EXPECT_FALSE(t_.Line("mci r \"status s mode\" sobra"));
  EXPECT_EQ(Mci("close all"), "");
  EXPECT_FALSE(std::filesystem::exists(capture_ + "/saida.wav"));
}

TEST_F(MediaControlTest, FileNamesIgnoreCase) {
  MakeWave("MUSICA.WAV", 4410);
  Mci("open " + Path("musica.wav") + " alias m");
  EXPECT_EQ(Mci("status m length"), "100");
}

TEST_F(MediaControlTest, TocaPlaysTheFileToItsEnd) {
  const std::string file = MakeWave("som.wav", 11025);
  ASSERT_TRUE(t_.Line("toca \"" + file + "\""));
  EXPECT_TRUE(Captured().data == Pattern(11025));
  EXPECT_EQ(Mci("status myfile mode"), "");
}

TEST_F(MediaControlTest, AKeyStopsTocaAndIsSpent) {
  const std::string file = MakeWave("longo.wav", 44100 * 10);
  t_.Type("x");
  ASSERT_TRUE(t_.Line("toca \"" + file + "\""));
  EXPECT_FALSE(t_.rt().console.KeyPending());
  EXPECT_LT(Captured().data.size(), Pattern(44100).size());
}

TEST_F(MediaControlTest, TocaInTheBackgroundReturnsAtOnce) {
  const std::string file = MakeWave("som.wav", 44100 * 10);
  ASSERT_TRUE(t_.Line("toca \"" + file + "\" &"));
  EXPECT_EQ(Mci("status " + file + " mode"), "playing");
  EXPECT_EQ(Mci("close all"), "");
  // A missing file is no failure of the script, played either way.
  EXPECT_TRUE(t_.Line("toca \"" + Path("nada.wav") + "\""));
  EXPECT_TRUE(t_.Line("toca \"" + Path("nada.wav") + "\" &"));
  EXPECT_FALSE(t_.Line("toca"));
}

}  // namespace
}  // namespace morventa::testing
