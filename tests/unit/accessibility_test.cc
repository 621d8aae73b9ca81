// MSAA's event ring and its words, without an accessibility bus (the
// end-to-end test follows a real program on one).
#include <gtest/gtest.h>

#include <vector>

#include "system/accessibility.h"
#include "tests/unit/runtime_fixture.h"

namespace morventa::testing {
namespace {

struct RingCase {
  int pushed;
  std::vector<int> read;  // the codes taken, oldest first
};

class EventRing : public ::testing::TestWithParam<RingCase> {};

// Each event pushed carries its number as its code.
TEST_P(EventRing, GivesTheUnreadEventsInOrder) {
  AccessibilityEventRing ring;
  for (int i = 1; i <= GetParam().pushed; ++i) ring.Push(i, AccessibleObject());
  std::vector<int> read;
  while (auto event = ring.Take()) read.push_back(event->code);
  EXPECT_EQ(read, GetParam().read);
}

std::vector<int> Numbers(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

// The hundredth unread event brings the write place round to the read
// place: the ring reads as empty, and what follows starts it anew.
INSTANTIATE_TEST_SUITE_P(Counts, EventRing,
                         ::testing::Values(RingCase{0, {}}, RingCase{3, {1, 2, 3}}, RingCase{99, Numbers(1, 99)},
                                           RingCase{100, {}}, RingCase{101, {101}},
                                           RingCase{130, Numbers(101, 130)}));

TEST(EventRing, WrapsRoundAsEventsAreRead) {
  AccessibilityEventRing ring;
  for (int i = 1; i <= 250; ++i) {
    ring.Push(i, AccessibleObject());
    const auto event = ring.Take();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->code, i);
  }
  EXPECT_FALSE(ring.Take());
}

struct MsaaCase {
  const char* line;
  bool succeeds;
};

class MsaaWords : public ::testing::TestWithParam<MsaaCase> {};

// Nothing here reaches for a bus: no event waits, and nothing is captured.
TEST_P(MsaaWords, ReadTheirArguments) {
  TestRuntime t;
  EXPECT_EQ(t.Line(GetParam().line), GetParam().succeeds) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MsaaWords,
    ::testing::Values(MsaaCase{"msaa", false}, MsaaCase{"msaa olha", false}, MsaaCase{"msaa checa", false},
                      MsaaCase{"msaa checa c", true}, MsaaCase{"msaa nome", false},
                      MsaaCase{"msaa area a b c", false}, MsaaCase{"msaa area a b c d", true},
                      MsaaCase{"msaa captura 1", false}, MsaaCase{"msaa captura \"x\" 2", false},
                      MsaaCase{"msaa fim", true}, MsaaCase{"MSAA Código k", true}, MsaaCase{"msaa codigo k", true}));

TEST(Msaa, BeforeAnyObjectEveryTextIsEmptyAndEveryNumberZero) {
  TestRuntime t;
  ASSERT_TRUE(t.Line("msaa checa c"));
  EXPECT_EQ(t.Var("c"), "0");
  for (const char* line : {"msaa nome n", "msaa tipo t", "msaa estado e", "msaa valor v"}) {
    t.Var(std::string_view(line).substr(std::string_view(line).size() - 1)) = "antes";
    ASSERT_TRUE(t.Line(line));
    EXPECT_EQ(t.Var(std::string_view(line).substr(std::string_view(line).size() - 1)), "") << line;
  }
  ASSERT_TRUE(t.Line("msaa código k"));
  ASSERT_TRUE(t.Line("msaa area a b w h"));
  for (const char* v : {"k", "a", "b", "w", "h"}) EXPECT_EQ(t.Var(v), "0") << v;
}

}  // namespace
}  // namespace morventa::testing
