// The external engines as a user meets them: quintera with an Orbela.ini
// that asks for one ([TRADUTOR] SAPI, [SERVFALA] TIPOSAPI ...), its speech
// captured through MORVENTA_AUDIO=file: for espeak-ng, and a real
// speech-dispatcher of the test's own for the other kinds.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "tests/support/run_program.h"
#include "tests/unit/wave_fixtures.h"

namespace morventa::testing {
namespace {

namespace fs = std::filesystem;

struct SpokenRun {
  ProgramResult result;
  Wave wave;
  std::string transcript;
  double Seconds() const {
    const int frame = wave.channels * wave.bits / 8;
    return wave.valid && frame > 0 ? double(wave.data.size()) / frame / wave.rate : 0;
  }
};

// Runs a script with this Orbela.ini on the plain console; the sound goes to
// a WAV file.
SpokenRun RunWithIni(const std::string& home, const std::string& ini, const std::string& script,
               std::map<std::string, std::string> env = {}) {
  WriteFile(home + "/config/Orbela/Orbela.ini", ini);
  WriteFile(home + "/fala.q", script);
  fs::remove(home + "/som.wav");
  fs::remove(home + "/fala.txt");
  env["MORVENTA_CONSOLE"] = "plain";
  env["MORVENTA_AUDIO"] = "file:" + home + "/som.wav";
  env["MORVENTA_TRANSCRIPT"] = home + "/fala.txt";
  env["HOME"] = home;
  env["XDG_CONFIG_HOME"] = home + "/config";
  SpokenRun run;
  run.result = RunProgram({QUINTERA_BINARY, home + "/fala.q"}, "", env, home);
  run.wave = ReadWave(home + "/som.wav");
  run.transcript = ReadFile(home + "/fala.txt");
  return run;
}

std::string EspeakIni(const std::string& servfala) {
  return "[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=4\n" + servfala;
}

class EspeakEngine : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(home_); }
  std::string home_ = MakeTempDir();
};

// espeak-ng speaks at its own rate, 16-bit: the console's voice and its
// recorded sounds are 11025 Hz 8-bit, so the file's format tells who spoke.
TEST_F(EspeakEngine, WhoSpeaksFollowsTheConfiguration) {
  struct Case {
    const char* what;
    std::string ini;
    int rate, bits;
  };
  const Case cases[] = {
      {"espeak-ng, first voice", EspeakIni("VOZ=1\n"), 22050, 16},
      {"voice 0 is voice 1", EspeakIni("VOZ=0\n"), 22050, 16},
      {"SAPI in lower case", "[TRADUTOR]\nSAPI=sim\n[SERVFALA]\nTIPOSAPI=4\n", 22050, 16},
      {"a voice beyond espeak-ng's", EspeakIni("VOZ=999\n"), 11025, 8},
      {"a negative voice", EspeakIni("VOZ=-2\n"), 11025, 8},
      {"SAPI=N", "[TRADUTOR]\nSAPI=N\n[SERVFALA]\nTIPOSAPI=4\n", 11025, 8},
      {"no SAPI key", "[SERVFALA]\nTIPOSAPI=4\n", 11025, 8},
      {"the MBROLA voice, not there yet", "[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=3\n", 11025, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SpokenRun run = RunWithIni(home_, c.ini, "escreve \"bom dia\"\n");
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    // Whoever speaks, the user sees the line and nothing else.
    EXPECT_EQ(run.result.out, "bom dia\n");
    EXPECT_EQ(run.result.err, "");
    EXPECT_EQ(run.transcript, "fala: bom dia\nfala: Fim do script\n");
    ASSERT_TRUE(run.wave.valid);
    EXPECT_EQ(run.wave.rate, c.rate);
    EXPECT_EQ(run.wave.bits, c.bits);
    // "bom dia" and "Fim do script", whoever says them.
    EXPECT_GT(run.Seconds(), 0.8);
    EXPECT_LT(run.Seconds(), 4.0);
  }
}

TEST_F(EspeakEngine, VelocidadeIsWordsPerMinute) {
  const std::string script = "fala \"Hoje o dia está bonito, e vamos passear no parque da cidade.\"\n";
  const SpokenRun slow = RunWithIni(home_, EspeakIni("VELOCIDADE=100\n"), script);
  const SpokenRun usual = RunWithIni(home_, EspeakIni("VELOCIDADE=0\n"), script);
  const SpokenRun fast = RunWithIni(home_, EspeakIni("VELOCIDADE=350\n"), script);
  for (const SpokenRun* run : {&slow, &usual, &fast}) {
    ASSERT_TRUE(run->wave.valid);
    EXPECT_EQ(run->wave.rate, 22050);
  }
  // espeak-ng's own rate (175) lies between; pauses do not shrink with it.
  EXPECT_GT(slow.Seconds(), usual.Seconds() * 1.4);
  EXPECT_GT(usual.Seconds(), fast.Seconds() * 1.4);
  EXPECT_GT(slow.Seconds(), fast.Seconds() * 2.5);
}

// After an utterance the script's recorded sounds still play, in the
// console's format converted to the file's, and after the utterance.
TEST_F(EspeakEngine, RecordedSoundsFollowTheUtterance) {
  const SpokenRun alone = RunWithIni(home_, EspeakIni(""), "fala \"bom dia\"\n");
  const SpokenRun spelled = RunWithIni(home_, EspeakIni(""), "fala \"bom dia\"\nsoletra \"abc\"\n");
  ASSERT_TRUE(spelled.wave.valid);
  EXPECT_EQ(spelled.wave.rate, 22050);
  EXPECT_EQ(spelled.transcript,
            "fala: bom dia\nsoletra: abc\nletra: 97\nletra: 98\nletra: 99\nfala: Fim do script\n");
  // Three letters from their recorded files.
  EXPECT_GT(spelled.Seconds(), alone.Seconds() + 0.3);
}

}  // namespace
}  // namespace morventa::testing
