// The real quintera in a pseudo-terminal with BRLTTY running its virtual
// display on 127.0.0.1: the rows the script writes appear on 40 cells in
// Portuguese Braille, the display's keys type in the line editor and walk a
// menu, and a BRLTTY that restarts is found again. Skipped where BRLTTY
// cannot start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <string>

#include "tests/doubles/virtual_braille_display.h"
#include "tests/support/pty_session.h"
#include "tests/support/run_program.h"

namespace morventa::testing {
namespace {

class BrailleDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!display_.Start(&why)) GTEST_SKIP() << "BRLTTY is not available here: " << why;
    home_ = MakeTempDir();
  }

  std::unique_ptr<PtySession> Run(const std::string& script) {
    WriteFile(home_ + "/teste.q", script);
    std::map<std::string, std::string> env = TerminalEnvironment(home_, "");
    env.merge(display_.Environment());
    // A terminal emulator's window would be taken for the console's place.
    env["WINDOWID"] = "";
    return std::make_unique<PtySession>(std::vector<std::string>{QUINTERA_BINARY, home_ + "/teste.q"}, env,
                                        home_);
  }

  std::string Shown() const { return "display: " + VirtualBrailleDisplay::Describe(display_.cells()); }

  VirtualBrailleDisplay display_;
  std::string home_;
};

TEST_F(BrailleDisplayTest, RowsAppearInBrailleAndChordsTypeInTheLineEditor) {
  auto s = Run("escreve \"Olá 123\"\n"
               "le $a\n"
               "escreve \"Você digitou: \" $a\n"
               "le $b\n");
  // Capital sign, o, l, á, a blank cell, the number sign, a, b, c.
  ASSERT_TRUE(display_.WaitForShown(display_.Cells("46 135 123 12356 _ 3456 1 12 14"))) << Shown();
  // The line editor waits on the next row, empty.
  ASSERT_TRUE(display_.WaitForCells(display_.Cells(""))) << Shown();

  // o and i as six-dot chords, A with dot 7, then Enter as dot 8.
  display_.Press("PassDots 0x15");
  ASSERT_TRUE(display_.WaitForCells(display_.Cells("135"))) << Shown();
  display_.Press("PassDots 0x0A");
  display_.Press("PassDots 0x41");
  ASSERT_TRUE(display_.WaitForCells(display_.Cells("135 24 46 1"))) << Shown();
  display_.Press("PassDots 0x80");
  ASSERT_TRUE(s->WaitForText("Você digitou: oiA")) << s->screen().Text();
  // {voc^e digitou: oi{a
  ASSERT_TRUE(display_.WaitForShown(
      display_.Cells("46 1236 135 14 126 _ 145 24 1245 24 2345 135 136 25 _ 135 24 46 1")))
      << Shown();
  // The next line waits on the row below.
  ASSERT_TRUE(s->WaitUntil([](const VtScreen& v) { return v.cursor_visible() && v.cursor_row() == 4; }))
      << s->screen().Text();

  // Dot 7 erases, dots 7 and 8 are Escape, which empties the field.
  display_.Press("PassDots 0x01");
  display_.Press("PassDots 0x40");
  display_.Press("PassDots 0x03");
  ASSERT_TRUE(display_.WaitForCells(display_.Cells("12"))) << Shown() << s->screen().Text();
  display_.Press("PassDots 0xC0");
  ASSERT_TRUE(s->WaitExit() >= 0) << s->screen().Text();
}

TEST_F(BrailleDisplayTest, TheDisplaysLineAndPanningKeysWalkAMenu) {
  auto s = Run("menu cria 3 2 20 4\n"
               "menu adiciona \"vermelho\"\n"
               "menu adiciona \"verde\"\n"
               "menu adiciona \"azul\"\n"
               "seja v 1\n"
               "menu executa v w z\n"
               "menu termina\n"
               "escreve \"Escolhido: \" v \" \" z\n");
  // The cursor's row: the item under it, two blanks from the edge.
  ASSERT_TRUE(display_.WaitForCells(display_.Cells("_ _ 1236 15 1235 134 15 123 125 135"))) << Shown();
  display_.Press("LnDn");
  ASSERT_TRUE(display_.WaitForCells(display_.Cells("_ _ 1236 15 1235 145 15"))) << Shown();
  display_.Press("FWinRt");
  ASSERT_TRUE(display_.WaitForCells(display_.Cells("_ _ 1 1356 136 123"))) << Shown();
  display_.Press("LnUp");
  ASSERT_TRUE(display_.WaitForCells(display_.Cells("_ _ 1236 15 1235 145 15"))) << Shown();
  display_.Press("PassDots 0x80");
  ASSERT_TRUE(s->WaitForText("Escolhido: 2 verde")) << s->screen().Text();
}

TEST_F(BrailleDisplayTest, ABrailleServerThatRestartsIsFoundAgain) {
  auto s = Run("escreve \"primeira\"\n"
               "le $a\n"
               "escreve \"segunda\"\n"
               "le $b\n"
               "escreve \"fim\"\n");
  ASSERT_TRUE(display_.WaitForShown(display_.Cells("1234 1235 24 134 15 24 1235 1"))) << Shown();
  ASSERT_TRUE(s->WaitUntil([](const VtScreen& v) { return v.cursor_visible(); })) << s->screen().Text();
  display_.Stop();
  std::string why;
  ASSERT_TRUE(display_.Start(&why)) << why;
  // The program looks for the server again at most once a second.
  usleep(1200 * 1000);
  s->Send("\r");
  ASSERT_TRUE(display_.WaitForShown(display_.Cells("234 15 1245 136 1345 145 1"))) << Shown();
  display_.Press("PassDots 0x80");
  ASSERT_TRUE(s->WaitForText("fim")) << s->screen().Text();
  EXPECT_EQ(s->WaitExit(), 0);
}

}  // namespace
}  // namespace morventa::testing
