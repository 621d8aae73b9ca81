// Lines written to a channel wait in its buffer; however the program ends,
// they reach the disk.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/pty_session.h"
#include "tests/support/run_program.h"

namespace morventa::testing {
namespace {

struct EndCase {
  const char* how;
  const char* last_line;  // after the channel was written
  const char* keys;
  int status;
};

TEST(ChannelFlush, BufferedLinesReachTheDiskHoweverTheProgramEnds) {
  const EndCase cases[] = {
      {"a normal end without FECHA", "escreve \"fim\"", "", 0},
      {"a failed command", "comandoerrado", "<Enter>", 1},
      {"the console closed while the script waits", "le l", "", 3},
  };
  for (const auto& c : cases) {
    const std::string home = MakeTempDir();
    WriteFile(home + "/teste.q", std::string("abre #1 \"saída.txt\" &\n"
                                             "escreve #1 \"primeira\"\n"
                                             "escreve #1 \"ação\"\n") +
                                     c.last_line + "\n");
    const auto result = RunProgram({QUINTERA_BINARY, home + "/teste.q"}, KeyBytes(c.keys),
                                   {{"MORVENTA_CONSOLE", "plain"},
                                    {"MORVENTA_AUDIO", "null"},
                                    {"HOME", home},
                                    {"XDG_CONFIG_HOME", home + "/config"}},
                                   home);
    EXPECT_EQ(result.status, c.status) << c.how << "\n" << result.out << result.err;
    EXPECT_EQ(ReadFile(home + "/saída.txt"), "primeira\r\na\xC3\xA7\xC3\xA3o\r\n") << c.how;
    std::filesystem::remove_all(home);
  }
}

// Lines that cannot reach the disk at the end (here /dev/full, a disk that
// is always full) are not lost in silence: the failure is told as FECHA tells
// its own, and the run ends as failed.
TEST(ChannelFlush, AFailedWriteOutAtTheEndIsToldAndTheRunFails) {
  struct Case {
    const char* how;
    const char* last_line;
    int status;
    bool on_console;  // or, with the console closed, on standard error
  } cases[] = {
      {"a normal end", "escreve \"fim\"", 1, true},
      {"the console closed while the script waits", "le l", 3, false},
  };
  for (const auto& c : cases) {
    const std::string home = MakeTempDir();
    WriteFile(home + "/teste.q", std::string("abre #1 \"/dev/full\" &\n"
                                             "escreve #1 \"linha\"\n") +
                                     c.last_line + "\n");
    const auto result = RunProgram({QUINTERA_BINARY, home + "/teste.q"}, "",
                                   {{"MORVENTA_CONSOLE", "plain"},
                                    {"MORVENTA_AUDIO", "null"},
                                    {"MORVENTA_TRANSCRIPT", home + "/fala.txt"},
                                    {"HOME", home},
                                    {"XDG_CONFIG_HOME", home + "/config"}},
                                   home);
    EXPECT_EQ(result.status, c.status) << c.how << "\n" << result.out << result.err;
    const std::string& where = c.on_console ? result.out : result.err;
    EXPECT_NE(where.find("Erro no fechamento do arquivo"), std::string::npos) << c.how << "\n" << where;
    if (c.on_console) {
      EXPECT_NE(ReadFile(home + "/fala.txt").find("fala: Erro no fechamento do arquivo"),
                std::string::npos) << c.how;
    }
    std::filesystem::remove_all(home);
  }
}

// A signal to end is one more way to end, whatever shows the console: here
// the plain console, which writes a stream of text (in a pseudo-terminal, so
// the test can see "pronto" before it signals).
TEST(ChannelFlush, ASignalInThePlainConsoleEndsWithStatus3AndTheLinesOnDisk) {
  struct Case {
    int signal;
    const char* waiting;  // what the script does when the signal comes
  };
  const Case cases[] = {
      {SIGTERM, "le l"},
      {SIGTERM, "@volta\ndesvia @volta"},
      {SIGINT, "le l"},
      {SIGHUP, "@volta\ndesvia @volta"},
      {SIGQUIT, "le l"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + " while " + c.waiting);
    const std::string home = MakeTempDir();
    WriteFile(home + "/teste.q", std::string("abre #1 \"saída.txt\" &\n"
                                             "escreve #1 \"primeira\"\n"
                                             "escreve #1 \"ação\"\n"
                                             "escreve \"pronto\"\n") +
                                     c.waiting + "\n");
    auto env = TerminalEnvironment(home);
    env["MORVENTA_CONSOLE"] = "plain";
    PtySession s({QUINTERA_BINARY, home + "/teste.q"}, env, home);
    ASSERT_TRUE(s.WaitForText("pronto")) << s.output();
    s.Signal(c.signal);
    EXPECT_EQ(s.WaitExit(), 3) << s.output();
    EXPECT_EQ(ReadFile(home + "/saída.txt"), "primeira\r\na\xC3\xA7\xC3\xA3o\r\n");
    std::filesystem::remove_all(home);
  }
}

}  // namespace
}  // namespace morventa::testing
