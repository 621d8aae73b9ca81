// The plain console as a person with a screen reader of their own meets it:
// the conversation a test holds with quintera through its pipes, and what
// the program costs while it waits.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/plain_session.h"
#include "tests/support/run_program.h"

namespace morventa::testing {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> PlainEnvironment(const std::string& home) {
  return {{"MORVENTA_CONSOLE", "plain"},
          {"MORVENTA_AUDIO", "null"},
          {"DISPLAY", ""},
          {"WAYLAND_DISPLAY", ""},
          {"MORVENTA_TRANSCRIPT", home + "/transcript"},
          {"HOME", home},
          {"XDG_CONFIG_HOME", home + "/config"}};
}

size_t Count(const std::string& text, const std::string& line) {
  size_t n = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

// Review is entered and left with beeps, and a beep drops the keys typed
// ahead: each step waits for the beeps before the next keys.
TEST(PlainConsoleTest, ScreenReviewReadsEachRowAsOneLine) {
  const std::string home = MakeTempDir();
  WriteFile(home + "/revisao.q",
            "escreve \"Primeira linha da tela\"\n"
            "escreve \"Segunda linha\"\n"
            "escreve \"Resposta: \" &\n"
            "le r\n"
            "escreve \"[\" r \"]\"\n");
  PlainSession s({QUINTERA_BINARY, home + "/revisao.q"}, PlainEnvironment(home), home);
  const auto beeps = [&](size_t n) {
    return s.WaitUntil([&] { return Count(ReadFile(home + "/transcript"), "bipe\n") >= n; });
  };
  ASSERT_TRUE(s.WaitForOutput("Resposta: ")) << s.output();
  s.Send(KeyBytes("<C-A-F9>"));
  ASSERT_TRUE(beeps(1)) << s.output();
  s.Send(KeyBytes("<Up>"));
  ASSERT_TRUE(s.WaitForOutput("Segunda linha\n")) << s.output();
  s.Send(KeyBytes("<Up>"));
  ASSERT_TRUE(s.WaitForOutput("Primeira linha da tela\n")) << s.output();
  s.Send(KeyBytes("<Esc>"));
  ASSERT_TRUE(beeps(3)) << s.output();
  s.Send(KeyBytes("sim<Enter>"));
  EXPECT_EQ(s.WaitExit(), 0) << s.output();
  // The field goes on below the readings, whole again.
  EXPECT_EQ(s.output(),
            "Primeira linha da tela\n"
            "Segunda linha\n"
            "Resposta: \n"
            "Segunda linha\n"
            "Primeira linha da tela\n"
            "sim\n"
            "[sim]\n");
  fs::remove_all(home);
}

// What the console writes reaches the stream whatever it is doing: here a
// restart of the voice (Ctrl+F4 and a speed) from inside a field, after the
// script has pointed the configuration at a voice that is not there.
TEST(PlainConsoleTest, AFailedRestartOfTheVoiceIsWrittenFromInsideAField) {
  const std::string home = MakeTempDir();
  fs::create_directories(home + "/config/Orbela");
  WriteFile(home + "/reinicia.q",
            "abre #1 \"config/Orbela/Orbela.ini\" &\n"
            "escreve #1 \"[TRADUTOR]\"\n"
            "escreve #1 \"DIRDIFONES=sem_difones\"\n"
            "fecha #1\n"
            "escreve \"Nome: \" &\n"
            "le edita n\n"
            "escreve \"[\" n \"]\"\n");
  PlainSession s({QUINTERA_BINARY, home + "/reinicia.q"}, PlainEnvironment(home), home);
  ASSERT_TRUE(s.WaitForOutput("Nome: ")) << s.output();
  s.Send(KeyBytes("ab"));
  ASSERT_TRUE(s.WaitForOutput("ab")) << s.output();
  s.Send(KeyBytes("<C-F4>"));
  // The speed is asked for once the voice has said so.
  ASSERT_TRUE(s.WaitUntil([&] { return ReadFile(home + "/transcript").find("som: _VELOC\n") != std::string::npos; }))
      << s.output();
  s.Send(KeyBytes("0"));
  ASSERT_TRUE(s.WaitForOutput("Banco de dados de voz: DIFONES2\n")) << s.output();
  s.Send(KeyBytes("<Enter>"));
  EXPECT_EQ(s.WaitExit(), 4) << s.output();
  EXPECT_EQ(s.output(),
            "Nome: ab\n"
            "Erro de inicialização: 1\n"
            "Banco de dados de voz: DIFONES2\n"
            "\n");
  fs::remove_all(home);
}

double CpuSecondsOfChildren() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double NowSeconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// With the input ended before the program speaks, every wait for the voice
// must sleep: a wait that returned at once would spin the processor for as
// long as the sentence lasts. SDL's dummy driver plays in real time with no
// sound card.
TEST(PlainConsoleTest, WaitsForTheVoiceAfterTheEndOfInputSleep) {
  const std::string home = MakeTempDir();
  WriteFile(home + "/fala.q",
            "escreve \"Uma frase que a voz leva um tempo para dizer.\"\n");
  auto env = PlainEnvironment(home);
  env.erase("MORVENTA_AUDIO");
  env["SDL_AUDIODRIVER"] = "dummy";
  const double cpu_before = CpuSecondsOfChildren();
  const double start = NowSeconds();
  const auto result = RunProgram({QUINTERA_BINARY, home + "/fala.q"}, "", env, home);
  const double wall = NowSeconds() - start;
  const double cpu = CpuSecondsOfChildren() - cpu_before;
  ASSERT_EQ(result.status, 0) << result.err;
  // The sentence was really waited for, or there is nothing to judge.
  ASSERT_GT(wall, 1.0) << result.err;
  EXPECT_LT(cpu, wall / 4) << "CPU " << cpu << " s in " << wall << " s";
  fs::remove_all(home);
}

// With the user's own reader speaking, our voice keeps quiet: what it would
// say is still noted, and the beeps and clicks that are not words still
// sound. Any value but "off" speaks.
TEST(PlainConsoleTest, TheVoiceCanBeLeftToTheUsersScreenReader) {
  const std::string home = MakeTempDir();
  WriteFile(home + "/voz.q", "fala \"bom dia a todos\"\nbipa\nescreve \"fim\"\n");
  const struct {
    const char* voice;
    bool speaks;
  } cases[] = {{"", true}, {"on", true}, {"Off", true}, {"off", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("MORVENTA_VOICE=") + c.voice);
    auto env = PlainEnvironment(home);
    env["MORVENTA_AUDIO"] = "file:" + home + "/som.wav";
    env["MORVENTA_VOICE"] = c.voice;
    fs::remove(home + "/transcript");
    const auto result = RunProgram({QUINTERA_BINARY, home + "/voz.q"}, "", env, home);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "fim\n");
    const std::string transcript = ReadFile(home + "/transcript");
    EXPECT_EQ(Count(transcript, "fala: bom dia a todos\n"), 1u) << transcript;
    EXPECT_EQ(Count(transcript, "bipe\n"), 1u) << transcript;
    // The beep alone is 512 samples; the words take thousands.
    const auto played = fs::file_size(home + "/som.wav");
    if (c.speaks) {
      EXPECT_GT(played, 5000u);
    } else {
      EXPECT_GT(played, 512u);
      EXPECT_LT(played, 1000u);
    }
  }
  fs::remove_all(home);
}

}  // namespace
}  // namespace morventa::testing
