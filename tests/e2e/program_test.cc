// The real quintera starting programs with EXECUTA: a program with its
// parameters split as its own start-up would split them (quotes, blanks, and
// nothing a shell would act on), one named by a quoted path with blanks and
// "~/", and files and addresses handed to the desktop's opener, here a
// stand-in for xdg-open on the PATH that notes what it was asked to open. No
// display: nothing is waited for. And the same program in a window on a
// virtual X server, where EXECUTA waits for the user to come back.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "tests/doubles/virtual_desktop.h"
#include "tests/support/run_program.h"

namespace morventa::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kWaitMs = 20000;

// Each writes its arguments to a file of the home directory, whole or not at all.
constexpr char kRecorder[] =
    "#!/bin/sh\nprintf '[%s]' \"$@\" > \"$HOME/.registro\" && mv \"$HOME/.registro\" \"$HOME/registrado\"\n";
constexpr char kOpener[] =
    "#!/bin/sh\nprintf '%s' \"$*\" > \"$HOME/.aberto\" && mv \"$HOME/.aberto\" \"$HOME/aberto\"\n";

void WriteProgram(const std::string& path, const char* text) {
  WriteFile(path, text);
  fs::permissions(path, fs::perms::owner_all);
}

std::string WaitForFile(const std::string& path) {
  WaitWithDeadline(kWaitMs, [&] { return fs::exists(path); }, [](int) { return poll(nullptr, 0, 10) == 0; });
  return fs::exists(path) ? ReadFile(path) : "(nada)";
}

class Executa : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = MakeTempDir();
    WriteProgram(home_ + "/bin/registra", kRecorder);
    WriteProgram(home_ + "/bin/xdg-open", kOpener);
    WriteProgram(home_ + "/meu programa", kRecorder);
    WriteFile(home_ + "/carta.txt", "Bom dia.\n");
  }
  void TearDown() override { fs::remove_all(home_); }

  ProgramResult Run(const std::string& line) {
    WriteFile(home_ + "/teste.q", line + "\n");
    const char* path = std::getenv("PATH");
    return RunProgram({QUINTERA_BINARY, home_ + "/teste.q"}, "",
                      {{"MORVENTA_CONSOLE", "plain"},
                       {"MORVENTA_AUDIO", "null"},
                       {"DISPLAY", ""},
                       {"WAYLAND_DISPLAY", ""},
                       {"MORVENTA_TRANSCRIPT", home_ + "/fala"},
                       {"HOME", home_},
                       {"XDG_CONFIG_HOME", home_ + "/config"},
                       {"PATH", home_ + "/bin:" + (path ? path : "/usr/bin:/bin")}},
                      home_);
  }

  std::string home_;
};

TEST_F(Executa, StartsProgramsAndOpensFilesAndAddresses) {
  struct Case {
    const char* line;      // UTF-8, as a script file holds it
    const char* recorded;  // the program's arguments
    const char* opened;    // what the opener was given
  };
  const Case cases[] = {
      {"executa \"registra um \"\"dois três\"\" \"\"\"\" ; $(id) `id` > x\" &", "[um][dois três][][;][$(id)][`id`][>][x]",
       nullptr},
      {"executa \"\"\"~/meu programa\"\" --nome=\"\"Ana Maria\"\"\" &&", "[--nome=Ana Maria]", nullptr},
      // No display to watch: the script goes on without waiting.
      {"executa \"registra sem espera\"", "[sem][espera]", nullptr},
      {"executa \"registra\" &&&&", "[]", nullptr},
      {"executa \"carta.txt\" &", nullptr, "carta.txt"},
      {"executa \"https://example.org/página?q=1\" &", nullptr, "https://example.org/página?q=1"},
      {"executa \"www.example.org\" &&", nullptr, "http://www.example.org"},
  };
  for (const auto& c : cases) {
    const ProgramResult result = Run(c.line);
    EXPECT_EQ(result.status, 0) << c.line << "\n" << result.out;
    if (c.recorded) {
      EXPECT_EQ(WaitForFile(home_ + "/registrado"), c.recorded) << c.line;
    }
    if (c.opened) {
      EXPECT_EQ(WaitForFile(home_ + "/aberto"), c.opened) << c.line;
    }
    fs::remove(home_ + "/registrado");
    fs::remove(home_ + "/aberto");
  }
}

TEST_F(Executa, FailsWhenNothingCanBeStarted) {
  const char* lines[] = {
      "executa \"faltando.txt\" &",
      "executa \"programa-que-nao-existe\"",
      "executa \"programa-que-nao-existe\" &&&",
      "executa \"\" &",
  };
  for (const char* line : lines) {
    const ProgramResult result = Run(line);
    EXPECT_EQ(result.status, 1) << line;
    EXPECT_NE(ReadFile(home_ + "/fala").find("fala: Erro de execução na linha \nfala: 1\n"), std::string::npos)
        << line;
    fs::remove(home_ + "/fala");
    EXPECT_FALSE(fs::exists(home_ + "/aberto")) << line;
  }
}

// The console in a window of its own on a virtual X server, started with
// standard input and output on /dev/null so that only the display can make
// it a window.
class ExecutaInAWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!desktop_.available()) GTEST_SKIP() << "Xvfb could not start";
    home_ = MakeTempDir();
    WriteFile(home_ + "/config/Orbela/Orbela.ini",
              "[VIDEO]\nFONTE=DejaVu Sans Mono\nLARGURALETRA=8\nALTURALETRA=16\n"
              "[ORBELA]\nTEMPOESPERAPROGVOLTAR=0\n");
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (!home_.empty()) fs::remove_all(home_);
  }

  void Start(const std::string& script) {
    WriteFile(home_ + "/teste.q", script);
    pid_ = fork();
    if (pid_ == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      unsetenv("MORVENTA_CONSOLE");
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("WINDOWID");
      ExecProgram({QUINTERA_BINARY, home_ + "/teste.q"},
                  {{"DISPLAY", desktop_.display_name()},
                   {"MORVENTA_AUDIO", "null"},
                   {"HOME", home_},
                   {"XDG_CONFIG_HOME", home_ + "/config"}},
                  home_);
    }
    window_ = desktop_.WaitForWindowOf(pid_, kWaitMs);
    ASSERT_NE(window_, 0u) << "no window";
  }

  bool TitleBecomes(const std::string& wanted, int timeout_ms) {
    return desktop_.WaitForTitle(window_, [&](const std::string& t) { return t == wanted; }, timeout_ms);
  }

  VirtualDesktop desktop_;
  std::string home_;
  pid_t pid_ = -1;
  unsigned long window_ = 0;
};

TEST_F(ExecutaInAWindow, GoesOnOnceTheConsoleIsInFrontAgain) {
  Start("titulo \"antes\"\nexecuta \"true\"\ntitulo \"voltou\"\nle tecla k\n");
  ASSERT_TRUE(TitleBecomes("antes", kWaitMs));
  // The user is in another program...
  desktop_.Activate(desktop_.OpenWindow("Editor de texto", 300, 300));
  EXPECT_FALSE(TitleBecomes("voltou", 1000));
  // ... and comes back to the console.
  desktop_.Activate(window_);
  EXPECT_TRUE(TitleBecomes("voltou", kWaitMs));
}

}  // namespace
}  // namespace morventa::testing
