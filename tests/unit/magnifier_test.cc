// The magnifier strip as the console hands it to a front end: which part of
// a text is shown around a position, which character stands highlighted, and
// the factor and colours the speech start-up reads from [BAIXAVISAO].
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/unit/paced_runtime.h"

namespace morventa::testing {
namespace {

struct Show {
  int position;
  const char* text;  // what the strip shows
  int highlight;
};

struct StripCase {
  const char* what;
  int factor;
  std::vector<Show> shows;  // of the alphabet, one after the other
};

class Magnifier : public ::testing::TestWithParam<StripCase> {};

TEST_P(Magnifier, ShowsAWindowOfTheTextThatFollowsThePosition) {
  PacedRuntime t;
  t.rt().console.MagnifierSet(GetParam().factor, {});
  std::vector<std::string> expected, got;
  for (const Show& s : GetParam().shows) {
    t.rt().console.MagnifierShow("abcdefghijklmnopqrstuvwxyz", s.position);
    expected.push_back(std::string(s.text) + " @" + std::to_string(s.highlight));
  }
  for (const MagnifierView& v : t.display().magnifier) got.push_back(v.text + " @" + std::to_string(v.highlight));
  EXPECT_EQ(got, expected);
}

const StripCase kStrips[] = {
    {"factor 8 shows ten characters", 8,
     {{1, "abcdefghij", -1}, {5, "abcdefghij", 3}, {11, "abcdefghij", 9}, {12, "bcdefghijk", 9},
      {3, "bcdefghijk", 0}, {2, "abcdefghij", 0}, {0, "abcdefghij", -1}}},
    {"jumps far ahead and back", 8, {{26, "pqrstuvwxy", 9}, {27, "qrstuvwxyz", 9}, {30, "tuvwxyz   ", 9},
                                      {9, "hijklmnopq", 0}}},
    {"factor 3 shows 26 characters", 3, {{1, "abcdefghijklmnopqrstuvwxyz", -1}, {27, "abcdefghijklmnopqrstuvwxyz", 25}}},
    {"factor 0 shows nothing", 0, {}},
};
INSTANTIATE_TEST_SUITE_P(Console, Magnifier, ::testing::ValuesIn(kStrips));

// The strip lies over the top rows, as designed, except when the cursor's
// row, or the row just above it (where a prompt stands), is among them: then
// it lies over the lowest ones.
struct PlaceCase {
  const char* what;
  int factor;
  int cursor_row;
  bool at_bottom;
};

class MagnifierPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(MagnifierPlace, TheStripNeverCoversTheCursorsRow) {
  const PlaceCase& c = GetParam();
  PacedRuntime t;
  auto& console = t.rt().console;
  console.MagnifierSet(c.factor, {});
  console.MoveCursor(1, c.cursor_row);
  console.MagnifierShow("abcdefghijklmnopqrstuvwxyz", 1);
  ASSERT_EQ(t.display().magnifier.size(), 1u);
  EXPECT_EQ(t.display().magnifier[0].at_bottom, c.at_bottom);
  EXPECT_EQ(console.magnifier_at_bottom(), c.at_bottom);
}

const PlaceCase kPlaces[] = {
    {"cursor on row 2 under a strip of two rows", 2, 2, true},
    {"cursor on row 1", 1, 1, true},
    {"cursor just below the strip, its prompt under it", 2, 3, true},
    {"cursor and the row above below the strip", 2, 4, false},
    {"ten rows over the cursor on row 10", 10, 10, true},
    {"cursor on row 12, two below ten rows", 10, 12, false},
    {"cursor on the last row", 8, 25, false},
};
INSTANTIATE_TEST_SUITE_P(Console, MagnifierPlace, ::testing::ValuesIn(kPlaces));

// Drawing moves the cursor across rows; the strip moves only when a key is
// awaited with the cursor under it, and stays put otherwise.
TEST(Magnifier, TheStripMovesWhenAKeyIsAwaitedUnderIt) {
  PacedRuntime t;
  auto& console = t.rt().console;
  console.MagnifierSet(3, {});
  console.MoveCursor(1, 12);
  console.MagnifierShow("abcdefghijklmnopqrstuvwxyz", 5);
  t.Press("xyz");
  console.MoveCursor(1, 2);  // passing through: nothing moves yet
  EXPECT_TRUE(t.display().magnifier_moves.empty());
  console.MoveCursor(1, 12);
  console.TakeKey();  // awaited below the strip: it stays
  console.MoveCursor(1, 2);
  console.TakeKey();  // awaited under it: down it goes
  console.MagnifierShow("abcdefghijklmnopqrstuvwxyz", 6);  // and a new show stays there
  console.MoveCursor(1, 24);
  console.TakeKey();  // the lowest rows: back to the top
  EXPECT_EQ(t.display().magnifier_moves, (std::vector<bool>{true, false}));
  ASSERT_EQ(t.display().magnifier.size(), 2u);
  EXPECT_FALSE(t.display().magnifier[0].at_bottom);
  EXPECT_TRUE(t.display().magnifier[1].at_bottom);
  // Hidden, it is not brought back by the cursor.
  console.MagnifierHide();
  console.MoveCursor(1, 1);
  t.Press("w");
  console.TakeKey();
  EXPECT_EQ(t.display().magnifier_moves.size(), 2u);
  EXPECT_FALSE(console.magnifier_at_bottom());
}

// The translator's prompt after a menu, with AMPLIACAO=2: every time the
// user is waited for, the strip covers neither the line being typed nor the
// prompt just above it.
TEST(Magnifier, ThePromptAfterAMenuStaysInSight) {
  PacedRuntime t;
  std::ofstream(t.rt().config.ConfigDirectory() + "/Orbela.ini")
      << "[BAIXAVISAO]\nAMPLIACAO=2\n[TRADUTOR]\nDIRLETRAS=" << MORVENTA_SOUND_DIR << "/letras\nDIRDIFONES="
      << MORVENTA_SOUND_DIR << "/difones\n";
  t.rt().StartSpeech(0, "");
  t.rt().console.ClearScreen();
  t.Press("<Enter>ab<Enter>");
  int prompt_row = 0;
  int editor_waits = 0;
  t.display().on_key_wait = [&] {
    auto& console = t.rt().console;
    for (int r = 1; r <= kRows; ++r) {
      if (t.Row(r).starts_with("Digite o texto a traduzir:")) prompt_row = r;
    }
    if (prompt_row == 0) return;  // still in the menu
    ++editor_waits;
    const int first = console.magnifier_at_bottom() ? kRows - 1 : 1;
    const int last = console.magnifier_at_bottom() ? kRows : 2;
    const std::string where = "cursor on row " + std::to_string(console.CursorRow()) + ", prompt on row " +
                              std::to_string(prompt_row) + ", strip over rows " + std::to_string(first) + "-" +
                              std::to_string(last);
    EXPECT_FALSE(console.CursorRow() >= first && console.CursorRow() <= last) << where;
    EXPECT_FALSE(prompt_row >= first && prompt_row <= last) << where;
  };
  ASSERT_TRUE(t.Lines({"menu cria 1 1 25 3", "menu adiciona \"Traduzir frases\"", "menu adiciona \"Traduzir arquivo\"",
                       "menu adiciona \"Traduzir da área de transferência\"", "menu executa $n $l $t", "menu termina",
                       "escreve", "escreve \"Digite o texto a traduzir:\"", "le $texto"}));
  EXPECT_EQ(t.Var("$texto"), "ab");
  EXPECT_EQ(editor_waits, 3);
  EXPECT_FALSE(t.display().magnifier.empty());
}

TEST(Magnifier, SettingTheFactorAgainStartsAtTheTextsBeginning) {
  PacedRuntime t;
  auto& console = t.rt().console;
  console.MagnifierSet(8, {2, 1, 4});
  console.MagnifierShow("abcdefghijklmnopqrstuvwxyz", 20);
  console.MagnifierSet(8, {2, 1, 4});
  console.MagnifierShow("abcdefghijklmnopqrstuvwxyz", 5);
  const auto& shown = t.display().magnifier;
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].text, "abcdefghij");
  EXPECT_EQ(shown[1].letter_colour, 2);
  EXPECT_EQ(shown[1].background_colour, 1);
  EXPECT_EQ(shown[1].highlight_colour, 4);
  // Turning it off takes the strip away.
  console.MagnifierSet(0, {});
  EXPECT_EQ(t.display().magnifier_hides, 1);
}

TEST(Magnifier, TheSpeechStartUpGivesItItsFactorAndColours) {
  PacedRuntime t;
  std::ofstream(t.rt().config.ConfigDirectory() + "/Orbela.ini")
      << "[BAIXAVISAO]\nAMPLIACAO=12\nCORLETRA=2\nCORCURSOR=99\n[TRADUTOR]\nDIRLETRAS=" << MORVENTA_SOUND_DIR
      << "/letras\nDIRDIFONES=" << MORVENTA_SOUND_DIR << "/difones\n";
  t.rt().StartSpeech(0, "");
  EXPECT_TRUE(t.rt().console.created());
  EXPECT_EQ(t.rt().console.magnifier_factor(), 3);
  t.rt().console.MagnifierShow("abc", 2);
  ASSERT_EQ(t.display().magnifier.size(), 1u);
  EXPECT_EQ(t.display().magnifier[0].letter_colour, 2);
  EXPECT_EQ(t.display().magnifier[0].background_colour, 6);
  EXPECT_EQ(t.display().magnifier[0].highlight_colour, 3);
}

TEST(Magnifier, WithoutAFactorTheConsoleWaitsForItsFirstUse) {
  PacedRuntime t;
  std::ofstream(t.rt().config.ConfigDirectory() + "/Orbela.ini")
      << "[TRADUTOR]\nDIRLETRAS=" << MORVENTA_SOUND_DIR << "/letras\nDIRDIFONES=" << MORVENTA_SOUND_DIR
      << "/difones\n";
  t.rt().speech.StartSpeech(0, "");
  EXPECT_FALSE(t.rt().console.created());
  EXPECT_EQ(t.rt().console.magnifier_factor(), 0);
}

}  // namespace
}  // namespace morventa::testing
