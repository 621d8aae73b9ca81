// SENSOR against a stand-in of the parallel port with the keypad wired to it.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "tests/doubles/keypad_port.h"
#include "tests/unit/runtime_fixture.h"

namespace morventa::testing {
namespace {

struct ScanCase {
  std::set<int> pressed;
  const char* answer;
};

class SensorScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(SensorScan, AnswersTheLowestKeyPressed) {
  auto pressed = std::make_shared<std::set<int>>();
  TestRuntime t([&](RuntimeOptions& o) { o.parallel_port = [pressed] { return std::make_unique<KeypadPort>(pressed); }; });
  // The port is opened, and its idle lines taken, with nothing pressed.
  ASSERT_TRUE(t.Line("sensor s"));
  EXPECT_EQ(t.Var("s"), "0");
  *pressed = GetParam().pressed;
  ASSERT_TRUE(t.Line("sensor s"));
  EXPECT_EQ(t.Var("s"), GetParam().answer);
  EXPECT_EQ(t.TakeWritten(), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, SensorScan,
                         ::testing::Values(ScanCase{{}, "0"}, ScanCase{{1}, "1"}, ScanCase{{6, 9}, "6"},
                                           ScanCase{{4, 5}, "4"}, ScanCase{{30, 27}, "27"},
                                           ScanCase{{32}, "32"}, ScanCase{{8, 12, 16}, "8"}));

TEST(Sensor, WithoutThePortSaysSoAtEveryScanUntilItOpens) {
  int opened = 0;
  TestRuntime t([&](RuntimeOptions& o) {
    o.parallel_port = [&opened]() -> std::unique_ptr<ParallelPort> {
      // The device appears at the third try (the user was given the right to it).
      if (++opened < 3) return nullptr;
      return std::make_unique<KeypadPort>(std::make_shared<std::set<int>>());
    };
  });
  for (int i = 0; i < 2; ++i) {
    t.Var("s") = "9";
    ASSERT_TRUE(t.Line("sensor s"));
    EXPECT_EQ(t.Var("s"), "0");
    EXPECT_EQ(t.TakeWritten(), Ansi("/dev/parport0 não disponível.\r\n"));
  }
  ASSERT_TRUE(t.Line("sensor s"));
  EXPECT_EQ(t.TakeWritten(), "");
  ASSERT_TRUE(t.Line("sensor s"));
  EXPECT_EQ(opened, 3);
}

TEST(Sensor, WithoutAVariableFailsAfterTheMessage) {
  TestRuntime t([](RuntimeOptions& o) { o.parallel_port = [] { return nullptr; }; });
  EXPECT_FALSE(t.Line("sensor"));
  EXPECT_EQ(t.TakeWritten(), Ansi("/dev/parport0 não disponível.\r\n"));
}

}  // namespace
}  // namespace morventa::testing
