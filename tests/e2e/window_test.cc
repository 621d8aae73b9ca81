// The real quintera with its console in a window on a virtual X server of
// 1024 x 768: the window chosen when a display answers, fitting the work area
// whatever the font, typed keys reaching the script, the caret while a key is
// awaited, the end of the program by closing the window or by a signal, and
// the last screen kept after a normal end, told and closed from the keyboard.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/doubles/virtual_desktop.h"
#include "tests/support/run_program.h"

namespace morventa::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kWaitMs = 20000;
// Exit statuses of quintera.
constexpr int kNormalEnd = 0;
constexpr int kConsoleClosed = 3;

constexpr char kSmallFont[] = "[VIDEO]\nFONTE=DejaVu Sans Mono\nLARGURALETRA=8\nALTURALETRA=16\n";

class WindowProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!desktop_.available()) GTEST_SKIP() << "Xvfb could not start";
    home_ = MakeTempDir();
    WriteFile(home_ + "/config/Orbela/Orbela.ini", kSmallFont);
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0) close(pidfd_);
    if (!home_.empty()) fs::remove_all(home_);
  }

  // Starts the script with standard input and output on /dev/null, so that
  // only a display can make the console a window.
  void Start(const std::string& script, std::map<std::string, std::string> env = {}) {
    WriteFile(home_ + "/teste.q", script);
    env.emplace("DISPLAY", desktop_.display_name());
    env.emplace("MORVENTA_AUDIO", "null");
    env.emplace("MORVENTA_TRANSCRIPT", home_ + "/fala.txt");
    env.emplace("HOME", home_);
    env.emplace("XDG_CONFIG_HOME", home_ + "/config");
    pid_ = fork();
    if (pid_ == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      unsetenv("MORVENTA_CONSOLE");
      unsetenv("WAYLAND_DISPLAY");
      for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
      execl(QUINTERA_BINARY, QUINTERA_BINARY, (home_ + "/teste.q").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    window_ = desktop_.WaitForWindowOf(pid_, kWaitMs);
    ASSERT_NE(window_, 0u) << "no window";
    const WindowImage image = desktop_.Capture(window_);
    cell_w_ = image.width / 80;
    cell_h_ = image.height / 25;
  }

  bool WaitTitle(const std::string& wanted) {
    std::string seen;
    const bool ok = desktop_.WaitForTitle(window_, [&](const std::string& t) { return t == wanted; }, kWaitMs, &seen);
    if (!ok) ADD_FAILURE() << "title \"" << seen << "\", not \"" << wanted << "\"";
    return ok;
  }

  bool Running() { return waitpid(pid_, nullptr, WNOHANG) == 0; }

  // The exit status, once the program has ended; -1 when it did not end in time.
  int ExitStatus() {
    pollfd p{pidfd_, POLLIN, 0};
    if (poll(&p, 1, kWaitMs) <= 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  VirtualDesktop desktop_;
  std::string home_;
  pid_t pid_ = -1;
  int pidfd_ = -1;
  unsigned long window_ = 0;
  int cell_w_ = 0;
  int cell_h_ = 0;
};

TEST_F(WindowProgram, ShowsTheCaretWhileAKeyIsAwaitedAndTypedKeysReachTheScript) {
  Start("escreve \"olá\"\ntitulo \"pronto\"\nle tecla k\ntitulo k\nle tecla k\ntitulo k\nle tecla k\n");
  ASSERT_TRUE(WaitTitle("pronto"));
  desktop_.Focus(window_);
  // The caret: two rows of the empty cell at column 1, row 2 inverted to white.
  const bool caret = desktop_.WaitUntilShown(
      window_, [&](const WindowImage& i) { return i.Count(0, cell_h_, cell_w_, cell_h_, 0xFFFFFF) == 2 * cell_w_; },
      kWaitMs);
  EXPECT_TRUE(caret);
  desktop_.PressKeys("ctrl+F1");
  EXPECT_TRUE(WaitTitle("010#0#94"));
  desktop_.PressKeys("shift+a");
  EXPECT_TRUE(WaitTitle("100#65"));
  desktop_.CloseWindow(window_);
  EXPECT_EQ(ExitStatus(), kConsoleClosed) << ReadFile(home_ + "/fala.txt");
}

// The Braille keyboard types a cell when the last of its keys comes up,
// which only a window sees: the capital and number signs of mode 2 and the
// space; a letter key that is not a dot types nothing. (Ctrl+Alt+F11 and
// F12 are the X server's own here, as on most desktops: it switches
// consoles with them and no window sees them.)
TEST_F(WindowProgram, TheBrailleKeyboardTypesChordsOfFDSJKLAndTheSpaceBar) {
  WriteFile(home_ + "/config/Orbela/Orbela.ini", std::string(kSmallFont) + "[BRAILLE]\nMODO=2\n");
  Start("titulo \"pronto\"\nle $t\ntitulo $t\nle $u\n");
  ASSERT_TRUE(WaitTitle("pronto"));
  desktop_.Focus(window_);
  // Capital sign, o, l, á, space, number sign, 1, 2, g (no dot), 0.
  for (const char* chord :
       {"j+l", "f+s+k", "f+d+s", "f+d+s+k+l", "space", "s+j+k+l", "f", "f+d", "g", "d+j+k", "Return"}) {
    desktop_.PressChord(chord);
  }
  EXPECT_TRUE(WaitTitle("Olá 120")) << ReadFile(home_ + "/fala.txt");
  desktop_.CloseWindow(window_);
  EXPECT_EQ(ExitStatus(), kConsoleClosed);
}

TEST_F(WindowProgram, ClosingTheWindowEndsTheScriptAtOnce) {
  Start("titulo \"pronto\"\n@volta\nespera ms 10\ndesvia @volta\n");
  ASSERT_TRUE(WaitTitle("pronto"));
  desktop_.CloseWindow(window_);
  EXPECT_EQ(ExitStatus(), kConsoleClosed);
}

TEST_F(WindowProgram, ASignalToEndClosesTheWindowAndEndsTheProgram) {
  Start("titulo \"pronto\"\nle tecla k\n");
  ASSERT_TRUE(WaitTitle("pronto"));
  kill(pid_, SIGTERM);
  EXPECT_EQ(ExitStatus(), kConsoleClosed);
}

TEST_F(WindowProgram, AfterANormalEndTheLastScreenStaysUntilTheWindowIsClosed) {
  Start("escreve \"até logo\"\n");
  ASSERT_TRUE(WaitTitle("Programa terminado"));
  EXPECT_TRUE(Running());
  const WindowImage image = desktop_.Capture(window_);
  EXPECT_GT(image.Count(0, 0, 8 * cell_w_, cell_h_, 0xFFFFFF), 0) << "the text is still shown";
  desktop_.CloseWindow(window_);
  EXPECT_EQ(ExitStatus(), kNormalEnd);
}

// A blind user cannot read the title: the end is said, once, and the keys
// that end things elsewhere close the window; other keys do nothing.
TEST_F(WindowProgram, AfterANormalEndTheUserIsToldAndEscapeOrEnterClosesTheWindow) {
  constexpr char kEnd[] = "fala: Programa terminado. Feche a janela para sair.\n";
  for (const char* key : {"Escape", "Return", "KP_Enter"}) {
    SCOPED_TRACE(key);
    fs::remove(home_ + "/fala.txt");
    Start("escreve \"até logo\"\n");
    ASSERT_TRUE(WaitTitle("Programa terminado"));
    desktop_.Focus(window_);
    desktop_.PressKeys("a");
    desktop_.PressKeys("space");
    EXPECT_TRUE(Running()) << "other keys do nothing";
    desktop_.PressKeys(key);
    EXPECT_EQ(ExitStatus(), kNormalEnd);
    const std::string said = ReadFile(home_ + "/fala.txt");
    size_t times = 0;
    for (size_t at = said.find(kEnd); at != std::string::npos; at = said.find(kEnd, at + 1)) ++times;
    EXPECT_EQ(times, 1u) << said;
    EXPECT_LT(said.find("fala: até logo"), said.find(kEnd)) << said;
  }
}

// At 1024 x 768 the design's cell (13 pixels wide there) makes the grid wider
// than the screen; whatever the font, the window fits the work area of its
// monitor, centred, with every column on the screen.
struct Area {
  int x, y, w, h;
};

struct FitCase {
  const char* what;
  const char* ini;
  Area work;  // {0, 0, 0, 0}: no panel, the whole screen
};

TEST_F(WindowProgram, TheWindowFitsTheWorkAreaWithEveryColumnOnTheScreen) {
  const FitCase cases[] = {
      {"the design's cell from the screen's size", "[VIDEO]\nFONTE=DejaVu Sans Mono\n", {0, 0, 0, 0}},
      {"letters larger than the screen", "[VIDEO]\nFONTE=DejaVu Sans Mono\nLARGURALETRA=20\nALTURALETRA=48\n",
       {0, 0, 0, 0}},
      {"a face the system lacks", "[VIDEO]\nFONTE=Lucida Console\nLARGURALETRA=14\nALTURALETRA=30\n", {0, 0, 0, 0}},
      {"a panel above and a dock at the left", "[VIDEO]\nFONTE=DejaVu Sans Mono\n", {64, 40, 960, 700}},
  };
  // Column 1 and column 80 of the first and the last row hold a letter.
  const std::string row = "W" + std::string(78, '.') + "W";
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(home_ + "/config/Orbela/Orbela.ini", c.ini);
    Area work = c.work;
    if (work.w == 0) {
      work = {0, 0, 1024, 768};
    } else {
      desktop_.SetWorkArea(work.x, work.y, work.w, work.h);
    }
    Start("escreve \"" + row + "\" &\ntela @1,25\nescreve \"" + row + "\" &\ntitulo \"pronto\"\nle tecla k\n");
    ASSERT_TRUE(WaitTitle("pronto"));
    const VirtualDesktop::Placement at = desktop_.WindowPlacement(window_);
    EXPECT_GE(at.x, work.x);
    EXPECT_GE(at.y, work.y);
    EXPECT_LE(at.x + at.width, work.x + work.w);
    EXPECT_LE(at.y + at.height, work.y + work.h);
    // Centred, to the pixel that an odd difference leaves.
    EXPECT_LE(std::abs((at.x - work.x) - (work.x + work.w - at.x - at.width)), 1);
    EXPECT_LE(std::abs((at.y - work.y) - (work.y + work.h - at.y - at.height)), 1);
    // The window is the grid, and the letters of both edges are drawn.
    EXPECT_EQ(at.width, 80 * cell_w_);
    EXPECT_EQ(at.height, 25 * cell_h_);
    const WindowImage image = desktop_.Capture(window_);
    ASSERT_EQ(image.width, at.width);
    for (const int r : {0, 24}) {
      EXPECT_GT(image.Count(0, r * cell_h_, cell_w_, cell_h_, 0xFFFFFF), 0) << "column 1, row " << r + 1;
      EXPECT_GT(image.Count(79 * cell_w_, r * cell_h_, cell_w_, cell_h_, 0xFFFFFF), 0) << "column 80, row " << r + 1;
    }
    desktop_.CloseWindow(window_);
    EXPECT_EQ(ExitStatus(), kConsoleClosed);
    if (pidfd_ >= 0) close(pidfd_);
    pidfd_ = -1;
  }
}

TEST_F(WindowProgram, MorventaConsoleChoosesTheStreamEvenWithADisplay) {
  WriteFile(home_ + "/plano.q", "escreve \"sem janela\"\n");
  const ProgramResult r =
      RunProgram({QUINTERA_BINARY, home_ + "/plano.q"}, "",
                 {{"MORVENTA_CONSOLE", "plain"}, {"DISPLAY", desktop_.display_name()}, {"MORVENTA_AUDIO", "null"},
                  {"HOME", home_}, {"XDG_CONFIG_HOME", home_ + "/config"}},
                 home_);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("sem janela"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace morventa::testing
