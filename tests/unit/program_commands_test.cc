// EXECUTA waiting for the user to come back from the program it started, on a
// virtual X server: the desktop changes at chosen looks of the wait (each
// look is one pump of the console), so that each case knows when the script
// may go on.
#include <gtest/gtest.h>

#include <functional>

#include "tests/doubles/virtual_desktop.h"
#include "tests/unit/runtime_fixture.h"

namespace morventa::testing {
namespace {

constexpr char kNoReturnPause[] = "[ORBELA]\nTEMPOESPERAPROGVOLTAR=0\n";

class ExecutaOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x_.available()) GTEST_SKIP() << "Xvfb could not start";
    t_.rt().desktop.UseDisplay(x_.display_name());
    terminal_ = x_.OpenWindow("terminal", 0, 0);
    editor_ = x_.OpenWindow("Editor", 300, 300);
    // The console runs in a terminal (the recording front end is no window).
    t_.rt().terminal_window = terminal_;
    x_.Activate(terminal_);
  }

  // Runs the line; act is called at every pump of the console with its
  // number, from 1. The number of pumps is returned.
  int Run(std::string_view line, const std::function<void(int pump)>& act, bool expected = true) {
    int pumps = 0;
    const int hook = t_.rt().console.AddPumpHook([&] { act(++pumps); });
    EXPECT_EQ(t_.Line(line), expected) << line;
    t_.rt().console.RemovePumpHook(hook);
    return pumps;
  }

  // The editor comes to the front at pump 3 and the terminal at pump 8.
  std::function<void(int)> AwayAndBack(unsigned long away = 0) {
    return [this, away](int pump) {
      if (pump == 3) x_.Activate(away ? away : editor_);
      if (pump == 8) x_.Activate(terminal_);
    };
  }

  VirtualDesktop x_;
  TestRuntime t_{std::vector<std::string>{}, kNoReturnPause};
  unsigned long terminal_ = 0;
  unsigned long editor_ = 0;
};

TEST_F(ExecutaOnX, WaitsUntilTheUserIsBackFromTheProgram) {
  const int pumps = Run("executa \"true\"", AwayAndBack());
  EXPECT_GE(pumps, 8);
  EXPECT_LE(pumps, 10);
}

TEST_F(ExecutaOnX, NoWindowInFrontCountsAsAway) {
  const int pumps = Run("executa \"true\"", AwayAndBack(0x7fffff));
  EXPECT_GE(pumps, 8);
  EXPECT_LE(pumps, 10);
}

TEST_F(ExecutaOnX, TheTerminalsWindowMayHoldTheOneItNames) {
  // xterm's WINDOWID names the window inside its top-level one.
  t_.rt().terminal_window = x_.OpenChildWindow(terminal_);
  const int pumps = Run("executa \"true\"", AwayAndBack());
  EXPECT_GE(pumps, 8);
  EXPECT_LE(pumps, 10);
}

TEST_F(ExecutaOnX, AProgramThatNeverComesToTheFrontIsWaitedForFiveSeconds) {
  const int pumps = Run("executa \"true\"", [](int) {});
  EXPECT_GE(pumps, 50);
  EXPECT_LE(pumps, 53);
}

TEST_F(ExecutaOnX, AKeyTypedIntoTheConsoleEndsTheWaitAndIsTaken) {
  // Typed ahead before the program started: kept for the script.
  t_.Type("a");
  t_.rt().console.KeyPending();
  const int pumps = Run("executa \"true\"", [this](int pump) {
    if (pump == 3) x_.Activate(editor_);
    if (pump == 5) t_.Type("\x1b");
  });
  EXPECT_GE(pumps, 6);
  EXPECT_LE(pumps, 8);
  ASSERT_EQ(t_.rt().console.key_queue().size(), 1u);
  EXPECT_EQ(t_.rt().console.key_queue().Front(), 'a');
}

TEST_F(ExecutaOnX, GoesOnAtOnceWithoutAWaitToMake) {
  struct Case {
    const char* line;
    bool started;
    bool watched;  // a window of ours to watch
  };
  const Case cases[] = {
      {"executa \"true\" &", true, true},
      {"executa \"true\" &&", true, true},
      {"executa \"true\" &&&&", true, true},
      // Nothing started that the user could go to.
      {"executa \"programa-que-nao-existe-em-lugar-algum\"", false, true},
      {"executa \"true\"", true, false},
  };
  for (const auto& c : cases) {
    t_.rt().terminal_window = c.watched ? terminal_ : 0;
    // A wait would last until pump 20.
    const int pumps = Run(c.line, [this](int pump) { x_.Activate(pump < 20 ? editor_ : terminal_); }, c.started);
    EXPECT_LE(pumps, 3) << c.line;
    x_.Activate(terminal_);
  }
}

}  // namespace
}  // namespace morventa::testing
