// The plain console as a person with a screen reader of their own meets it:
// the conversation a test holds with quintera through its pipes, and what
// the program costs while it waits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/plain_session.h"
#include "tests/support/pty_session.h"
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

// At a terminal the plain console takes keys as they are typed: a menu
// moves at an arrow, typed text is in the stream once (the terminal echoes
// nothing), and the terminal gets its modes back however the run ends.
TEST(PlainConsoleTest, AtATerminalKeysArriveAtOnceAndTheTerminalGetsItsModesBack) {
  const std::string home = MakeTempDir();
  auto env = TerminalEnvironment(home);
  env["MORVENTA_CONSOLE"] = "plain";
  const std::string start =
      "escreve \"Escolha:\"\n"
      "menu cria 1 2 20 3\n"
      "menu adiciona \"Primeiro\"\n"
      "menu adiciona \"Segundo\"\n"
      "seja v 1\n"
      "menu executa v w z\n"
      "menu termina\n"
      "escreve \"Escolheu \" v\n"
      "escreve \"Nome: \" &\n"
      "le n\n";
  const struct {
    const char* ending;
    const char* last_line;  // after the field
    const char* keys;       // in the field, after the name
    int signal;             // sent instead of keys
    int status;
  } cases[] = {
      {"normal", "escreve \"[\" n \"]\"\n", "<Enter>", 0, 0},
      {"an error stop", "subtrai $vazio 1\n", "<Enter><Enter>", 0, 1},
      {"SIGTERM", "escreve \"[\" n \"]\"\n", "", SIGTERM, 3},
      {"the terminal closed", "escreve \"[\" n \"]\"\n", "", SIGHUP, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ending);
    WriteFile(home + "/menu.q", start + c.last_line);
    PtySession s({QUINTERA_BINARY, home + "/menu.q"}, env, home);
    ASSERT_TRUE(s.WaitForText("Primeiro")) << s.output();
    EXPECT_FALSE(s.Modes().c_lflag & (ICANON | ECHO));
    s.Send(KeyBytes("<Down>"));
    ASSERT_TRUE(s.WaitUntil([](const VtScreen& v) { return v.Row(4) == "Segundo"; })) << s.output();
    s.Send(KeyBytes("<Enter>"));
    ASSERT_TRUE(s.WaitForText("Nome:")) << s.output();
    s.Send("ana");
    ASSERT_TRUE(s.WaitUntil([](const VtScreen& v) { return v.Row(6) == "Nome: ana"; })) << s.output();
    EXPECT_EQ(Count(s.output(), "ana"), 1u) << s.output();
    if (c.signal != 0) {
      s.Signal(c.signal);
    } else {
      s.Send(KeyBytes(c.keys));
    }
    EXPECT_EQ(s.WaitExit(), c.status) << s.output();
    EXPECT_TRUE(s.ModesAsAtStart());
    // Nothing but the stream's lines: no sequence of the terminal front end's.
    EXPECT_EQ(s.output().find('\x1b'), std::string::npos) << s.output();
  }
  fs::remove_all(home);
}

// With the console's voice off, what it would say without writing reaches
// the stream once, for the user's own reader; what it writes anyway is not
// written twice; with the voice on the stream is as it always was.
TEST(PlainConsoleTest, WithTheVoiceOffWhatItWouldOnlySayIsWrittenOnce) {
  const std::string home = MakeTempDir();
  const struct {
    const char* what;
    const char* script;
    const char* voice_off;
    const char* voice_on;
  } cases[] = {
      {"FALA and the end of the script", "fala \"só falado\"\nescreve \"escrito\"\n",
       "só falado\nescrito\nFim do script\n", "escrito\n"},
      {"an error stop", "escreve \"antes\"\nsubtrai $vazio 1\n", "antes\nErro de execução na linha\n2\nana\n",
       "antes\n2\nana\n"},
      {"the time", "falahora \"14:05\"\n", "14:05\nFim do script\n", ""},
      {"inside a field", "escreve \"Nome: \" &\nle n\nfala n\n", "Nome: ana\nana\nFim do script\n",
       "Nome: ana\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(home + "/voz.q", c.script);
    for (const bool off : {true, false}) {
      auto env = PlainEnvironment(home);
      if (off) env["MORVENTA_VOICE"] = "off";
      const auto result = RunProgram({QUINTERA_BINARY, home + "/voz.q"}, "ana\r", env, home);
      EXPECT_EQ(result.out, off ? c.voice_off : c.voice_on) << (off ? "voice off" : "voice on");
    }
  }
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
    // Said and not written, FALA's words and the end reach the stream for
    // the user's reader when ours is off.
    EXPECT_EQ(result.out, c.speaks ? "fim\n" : "bom dia a todos\nfim\nFim do script\n");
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
