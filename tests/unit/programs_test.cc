// Programs as a script names them: the program and parameters split from one
// value, the parameters split into arguments without a shell, what the piped
// child wrote as the script reads it, and running programs found in a small
// process list laid out as /proc lays it out.
#include "system/programs.h"

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/text_encoding.h"
#include "tests/support/run_program.h"

namespace morventa::testing {
namespace {

namespace fs = std::filesystem;

TEST(SplitProgramLine, ProgramAndParameters) {
  struct Case {
    const char* value;
    const char* program;
    const char* parameters;
  };
  const Case cases[] = {
      {"sh", "sh", ""},
      {"prog a b", "prog", "a b"},
      {"  prog  a", "prog", " a"},
      {"\"/opt/meu programa/prog\"  -x \"y z\" ", "/opt/meu programa/prog", "-x \"y z\""},
      {"\"/opt/meu programa/prog\"depois", "/opt/meu programa/prog", "depois"},
      {"\"sem fim de aspas a b", "sem fim de aspas a b", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const ProgramLine line = SplitProgramLine(c.value);
    EXPECT_EQ(line.program, c.program) << c.value;
    EXPECT_EQ(line.parameters, c.parameters) << c.value;
  }
}

TEST(SplitParameters, BlanksSeparateAndQuotesGroup) {
  struct Case {
    const char* parameters;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"a  b\tc", {"a", "b", "c"}},
      {"\"carta de maio.txt\" -v", {"carta de maio.txt", "-v"}},
      {"--nome=\"Ana Maria\"", {"--nome=Ana Maria"}},
      {"\"\" x", {"", "x"}},
      {"\"diz \"\"oi\"\"\"", {"diz \"oi\""}},
      // What a shell would act on reaches the program as plain text.
      {"; rm -rf ~ $(id) `id` | >x", {";", "rm", "-rf", "~", "$(id)", "`id`", "|", ">x"}},
      {"\"aberta até o fim", {"aberta até o fim"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitParameters(c.parameters), c.args) << c.parameters;
}

// Calls TakeWaiting until it gives something, or for ten seconds.
std::string NextWaiting(PipedChild& child) {
  const int64_t deadline = NowMs() + 10000;
  std::string text;
  while ((text = child.TakeWaiting()).empty() && NowMs() < deadline) poll(nullptr, 0, 10);
  return text;
}

TEST(PipedChild, GivesWhatTheChildWroteAsScriptText) {
  PipedChild child;
  // The first write ends in the first byte of "é"; the rest comes after a
  // line from us.
  ASSERT_EQ(child.Start({"sh", "-c", "printf 'a\\000b\\nc\\303'; read x; printf '\\251\\n'"}), 0);
  EXPECT_EQ(NextWaiting(child), "ab\r\nc\r\n\r\n");
  EXPECT_EQ(child.TakeWaiting(), "");
  ASSERT_EQ(child.Write("\n"), 1);
  EXPECT_EQ(NextWaiting(child), Ansi("é\r\n\r\n\r\n"));
}

TEST(PipedChild, ErrorsAloneAndNoChild) {
  PipedChild child;
  EXPECT_EQ(child.TakeWaiting(), "");
  errno = 0;
  EXPECT_EQ(child.Write("x\n"), -1);
  EXPECT_EQ(errno, EPIPE);
  EXPECT_EQ(child.Start({"programa-que-nao-existe-em-lugar-algum"}), ENOENT);
  ASSERT_EQ(child.Start({"sh", "-c", "echo falhou >&2"}), 0);
  EXPECT_EQ(NextWaiting(child), "falhou\r\n\r\n");
}

// A process list as /proc lays it out, with only what is looked at.
class ProcessList : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTempDir(); }
  void TearDown() override { fs::remove_all(dir_); }

  // exe empty: the executable is hidden, as other users' are.
  void Add(int pid, const std::string& exe, const std::string& comm, char state = 'S') {
    const std::string p = dir_ + "/" + std::to_string(pid);
    fs::create_directories(p);
    if (!exe.empty()) fs::create_symlink(exe, p + "/exe");
    std::ofstream(p + "/comm") << comm << "\n";
    std::ofstream(p + "/stat") << pid << " (" << comm << ") " << state << " 1 1 1 0 -1\n";
  }

  std::string dir_;
};

TEST_F(ProcessList, FindsAProgramByItsNameOrItsPath) {
  Add(10, "/usr/bin/gedit", "gedit");
  Add(11, "/opt/Notas/Bloco De Notas", "Bloco De Notas");
  Add(12, "", "leitor-de-tela");
  Add(13, "/usr/bin/morto", "morto", 'Z');
  Add(14, "/home/ana/bin/atualizado (deleted)", "atualizado");
  Add(15, "/usr/bin/dash", "sh");
  // A name that fools a reader looking for the first ")".
  Add(16, "/usr/bin/comandos) R (x", "comandos) R (x", 'Z');
  fs::create_directories(dir_ + "/self");
  std::ofstream(dir_ + "/uptime") << "1\n";
  struct Case {
    const char* name;  // UTF-8
    bool running;
  };
  const Case cases[] = {
      {"gedit", true},
      {"GEDIT", true},
      {"  gedit ", true},
      {"/usr/bin/gedit", true},
      {"/USR/BIN/GEDIT", true},
      {"ged", false},
      {"bin/gedit", false},
      {"bloco de notas", true},
      {"leitor-de-tela", true},
      {"morto", false},
      {"atualizado", true},
      {"/home/ana/bin/atualizado", true},
      {"sh", true},
      {"dash", true},
      {"comandos) R (x", false},
      {"self", false},
      {"", false},
      {"nenhum", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgramRunning(Ansi(c.name), dir_), c.running) << c.name;
}

TEST(ProgramRunning, SeesThisVeryProgramOnTheSystem) {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  const std::string path(exe, static_cast<size_t>(n));
  EXPECT_TRUE(ProgramRunning(BoundaryToAnsi(path)));
  EXPECT_TRUE(ProgramRunning(BoundaryToAnsi(path.substr(path.rfind('/') + 1))));
}

}  // namespace
}  // namespace morventa::testing
