// The real quintera on a machine with no sound device for it: the sound
// libraries print nothing of their own, and the user is told once, in
// Portuguese, on standard error and on the console (shown and spoken), that
// the voice is mute and how to choose another output. A user who chose
// silence (MORVENTA_AUDIO=null) is told nothing.
//
// Whatever the machine has, the device is made missing the way a user's
// setup misses it: no PulseAudio or PipeWire server answers, and ALSA's own
// configuration names a card that does not exist (ALSA_CARD), which makes
// alsa-lib print "cannot find card" as it does on a machine without cards.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "tests/support/pty_session.h"
#include "tests/support/run_program.h"

namespace morventa::testing {
namespace {

namespace fs = std::filesystem;

// One line on standard error; on the console each sentence is a line of its own.
constexpr char kMute[] = "Nenhum dispositivo de som foi encontrado; a voz fica muda.";
constexpr char kChoose[] = "Escolha outro com MORVENTA_AUDIO (veja o README).";

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The environment of a run with no sound device reachable; sdl_driver, when
// not empty, is the one SDL is told to use.
std::map<std::string, std::string> WithoutSoundDevice(const std::string& home, const std::string& sdl_driver) {
  return {{"MORVENTA_AUDIO", ""},
          {"SDL_AUDIODRIVER", sdl_driver},
          {"XDG_RUNTIME_DIR", home},
          {"PULSE_SERVER", "unix:" + home + "/sem-pulseaudio"},
          {"PIPEWIRE_RUNTIME_DIR", home},
          {"ALSA_CARD", "Ninguem"},
          {"ALSA_PCM_CARD", "Ninguem"}};
}

struct SoundCase {
  const char* what;
  const char* name;  // of the case, for the test's name
  const char* sdl_driver;
  const char* audio;  // MORVENTA_AUDIO
  bool told;
};

class NoSoundDevice : public ::testing::TestWithParam<SoundCase> {
 protected:
  void SetUp() override { home_ = MakeTempDir(); }
  void TearDown() override { fs::remove_all(home_); }
  std::string home_;
};

TEST_P(NoSoundDevice, TheUserIsToldOnceInPortugueseAndNoLibraryPrints) {
  const SoundCase& c = GetParam();
  WriteFile(home_ + "/fala.q", "escreve \"um\"\nfala \"dois\"\nsoletra \"tres\"\nescreve \"quatro\"\n");
  std::map<std::string, std::string> env = WithoutSoundDevice(home_, c.sdl_driver);
  env["MORVENTA_AUDIO"] = c.audio;
  env["MORVENTA_CONSOLE"] = "plain";
  env["MORVENTA_TRANSCRIPT"] = home_ + "/fala.txt";
  env["HOME"] = home_;
  env["XDG_CONFIG_HOME"] = home_ + "/config";
  const ProgramResult r = RunProgram({QUINTERA_BINARY, home_ + "/fala.q"}, "", env, home_);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string transcript = ReadFile(home_ + "/fala.txt");
  if (c.told) {
    EXPECT_EQ(r.err, std::string("morventa: ") + kMute + " " + kChoose + "\n") << "nothing else, from a library";
    EXPECT_EQ(Count(r.out, std::string(kMute) + "\n" + kChoose + "\n"), 1u) << r.out;
    EXPECT_EQ(Count(transcript, std::string("fala: ") + kMute + "\n"), 1u) << transcript;
    EXPECT_EQ(Count(transcript, std::string("fala: ") + kChoose + "\n"), 1u) << transcript;
    // Before the script's first word.
    EXPECT_LT(r.out.find(kMute), r.out.find("um\n")) << r.out;
  } else {
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Count(r.out, "Nenhum dispositivo"), 0u) << r.out;
    EXPECT_EQ(Count(transcript, "Nenhum dispositivo"), 0u) << transcript;
  }
  // The script ran as ever.
  EXPECT_NE(r.out.find("quatro"), std::string::npos) << r.out;
  EXPECT_NE(transcript.find("fala: quatro"), std::string::npos) << transcript;
}

const SoundCase kSoundCases[] = {
    {"SDL's own choice", "SdlChooses", "", "", true},
    {"ALSA", "Alsa", "alsa", "", true},
    {"PulseAudio", "PulseAudio", "pulseaudio", "", true},
    {"\"device\" named", "DeviceNamed", "", "device", true},
    {"silence chosen", "SilenceChosen", "", "null", false},
};
INSTANTIATE_TEST_SUITE_P(Plain, NoSoundDevice, ::testing::ValuesIn(kSoundCases),
                         [](const ::testing::TestParamInfo<SoundCase>& c) { return c.param.name; });

// In the terminal nothing of a library's is drawn over the grid either, and
// the notice is the console's first line.
TEST(NoSoundDeviceInTheTerminal, NoLibraryTextReachesTheScreen) {
  const std::string home = MakeTempDir();
  WriteFile(home + "/fala.q", "escreve \"pronto\"\nle tecla k\n");
  std::map<std::string, std::string> env = TerminalEnvironment(home, home + "/fala.txt");
  for (const auto& [k, v] : WithoutSoundDevice(home, "")) env[k] = v;
  {
    PtySession s({QUINTERA_BINARY, home + "/fala.q"}, env, home);
    ASSERT_TRUE(s.WaitForText("pronto")) << s.screen().Text();
    EXPECT_NE(s.screen().Text().find(kMute), std::string::npos) << s.screen().Text();
    EXPECT_NE(s.screen().Text().find(kChoose), std::string::npos) << s.screen().Text();
    EXPECT_EQ(s.output().find("ALSA"), std::string::npos) << s.output();
    s.Send("x");
    EXPECT_EQ(s.WaitExit(), 0);
    EXPECT_EQ(s.output().find("ALSA"), std::string::npos) << s.output();
  }
  EXPECT_EQ(Count(ReadFile(home + "/fala.txt"), std::string("fala: ") + kMute), 1u);
  fs::remove_all(home);
}

}  // namespace
}  // namespace morventa::testing
