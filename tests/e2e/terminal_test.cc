// The real quintera in a pseudo-terminal with MORVENTA_CONSOLE=terminal: what
// the user sees (text and colours of the 80 x 25 grid), that typed keys reach
// the script, that a terminal smaller than the grid keeps the cursor in view,
// and that the terminal is given back as it was, however the program ends.
#include <signal.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/doubles/test_servers.h"
#include "tests/support/pty_session.h"
#include "tests/support/run_program.h"

namespace morventa::testing {
namespace {

namespace fs = std::filesystem;

constexpr VtColour kBlack{0, 0, 0};
constexpr VtColour kBlue{0, 0, 255};
constexpr VtColour kGreen{0, 255, 0};
constexpr VtColour kWhite{255, 255, 255};

// The title the user's shell gave the terminal before the program.
constexpr char kShellTitle[] = "bash: ~/cartas";

// Exit statuses of quintera.
constexpr int kScriptFailed = 1;
constexpr int kConsoleClosed = 3;

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = MakeTempDir();
    fs::create_directories(home_ + "/config/Orbela");
  }
  void TearDown() override { fs::remove_all(home_); }

  void WriteIni(const std::string& text) { WriteFile(home_ + "/config/Orbela/Orbela.ini", text); }

  // Runs the script as from a shell that titled the terminal first.
  std::unique_ptr<PtySession> Start(const std::string& script, int rows = 25, int columns = 80) {
    WriteFile(home_ + "/teste.q", script);
    return std::make_unique<PtySession>(
        std::vector<std::string>{"/bin/sh", "-c", "printf '\\033]2;%s\\007' \"$0\" && exec \"$@\"",
                                 kShellTitle, QUINTERA_BINARY, home_ + "/teste.q"},
        TerminalEnvironment(home_, transcript()), home_, rows, columns);
  }

  std::string transcript() const { return home_ + "/fala"; }
  // How many times the speech transcript holds the line.
  int TimesSpoken(const std::string& utf8_text) const {
    const std::string transcript_text = ReadFile(transcript());
    const std::string line = "fala: " + utf8_text + "\n";
    int times = 0;
    for (size_t at = transcript_text.find(line); at != std::string::npos;
         at = transcript_text.find(line, at + 1))
      ++times;
    return times;
  }

  std::string home_;
};

std::string SmallTerminalMessage(int rows, int columns) {
  return "O terminal tem " + std::to_string(columns) + " colunas e " + std::to_string(rows) +
         " linhas; o console precisa de 80 por 25. Parte da tela fica fora de vista.";
}

std::string Dump(const PtySession& s) { return "screen:\n" + s.screen().Text(); }

// The terminal is handed back exactly as the program found it, with mouse
// reports and modifyOtherKeys off, the cursor shown, no scroll region and the
// shell's title.
void ExpectTerminalRestored(const PtySession& s) {
  EXPECT_TRUE(s.ModesAsAtStart());
  EXPECT_FALSE(s.screen().mouse_reporting());
  EXPECT_FALSE(s.screen().sgr_mouse());
  EXPECT_EQ(s.screen().modify_other_keys(), 0);
  EXPECT_TRUE(s.screen().cursor_visible());
  EXPECT_TRUE(s.screen().full_scroll_region());
  EXPECT_EQ(s.screen().title(), kShellTitle);
  EXPECT_EQ(s.screen().saved_titles(), 0);
}

TEST_F(TerminalTest, ShowsTheGridInItsColoursAndTypedKeysReachTheLineInput) {
  // Colour 14 is drawn with palette entry 2 (green); the background is blue.
  WriteIni("[VIDEO]\nCORFUNDO=1\nCORLETRA=14\nTABCORES=0,1,2,3,4,5,6,7,8,9,10,11,12,13,2,15\n");
  auto s = Start("escreve \"olá, mundo\"\nsubtrai $vazio 1\n");
  // The error report: the line number, then the caret on the next row.
  ASSERT_TRUE(s->WaitUntil([](const VtScreen& v) { return v.Row(2) == "2" && v.cursor_row() == 3; }))
      << Dump(*s);
  EXPECT_EQ(s->screen().Row(1), "olá, mundo");
  EXPECT_EQ(s->screen().Cell(1, 1).fg, kGreen);
  EXPECT_EQ(s->screen().Cell(1, 1).bg, kBlue);
  EXPECT_EQ(s->screen().Cell(1, 3).ch, U'á');
  // The whole grid was cleared in the console's colours, not the terminal's.
  EXPECT_EQ(s->screen().Cell(25, 80).bg, kBlue);
  EXPECT_EQ(s->screen().Cell(12, 40).fg, kGreen);
  EXPECT_EQ(s->screen().title(), "quintera - " + home_ + "/teste.q");
  EXPECT_EQ(s->screen().saved_titles(), 1);
  // The error report waits for Enter in raw mode, caret on row 3.
  EXPECT_EQ(s->screen().cursor_row(), 3);
  EXPECT_EQ(s->screen().cursor_column(), 1);
  EXPECT_FALSE(s->Modes().c_lflag & ICANON);
  EXPECT_TRUE(s->screen().mouse_reporting());

  // Backspace, a function key (its code byte "H" arrives) and a UTF-8 letter.
  s->Send("abc\x7F" "d\x1B[Aç");
  ASSERT_TRUE(s->WaitUntil([](const VtScreen& v) { return v.Row(3) == "abdHç" && v.cursor_column() == 6; }))
      << Dump(*s);
  EXPECT_EQ(s->screen().Cell(3, 5).fg, kGreen);
  s->Send("\r");
  EXPECT_EQ(s->WaitExit(), kScriptFailed) << Dump(*s);
  ExpectTerminalRestored(*s);
  // The last screen stays in view; a terminal of 25 rows moves it up one row
  // to make room for the shell's prompt.
  EXPECT_EQ(s->screen().Row(2), "abdHç");
  EXPECT_EQ(s->screen().cursor_row(), 25);
  EXPECT_EQ(s->screen().cursor_column(), 1);
}

TEST_F(TerminalTest, NormalEndKeepsTheScreenAndRestoresTheTerminal) {
  auto s = Start("escreve \"primeira\"\nescreve \"segunda\"\n", 30);
  EXPECT_EQ(s->WaitExit(), 0) << Dump(*s);
  EXPECT_EQ(s->screen().Row(1), "primeira");
  EXPECT_EQ(s->screen().Row(2), "segunda");
  EXPECT_EQ(s->screen().Cell(1, 1).fg, kWhite);  // white on black without Orbela.ini
  EXPECT_EQ(s->screen().Cell(1, 1).bg, kBlack);
  EXPECT_GT(s->screen().cursor_row(), 25);  // the shell's prompt goes below the grid
  ExpectTerminalRestored(*s);
}

TEST_F(TerminalTest, SignalsEndTheProgramAndRestoreTheTerminal) {
  struct Case {
    int signal;
    const char* script;
    const char* shown;  // on screen when the signal is sent
    int status;
  };
  const Case cases[] = {
      // Waiting for Enter after an error (line 2 is reported).
      {SIGTERM, "escreve \"esperando\"\nsubtrai $vazio 1\n", "esperando\n2\n", kScriptFailed},
      {SIGHUP, "escreve \"esperando\"\nsubtrai $vazio 1\n", "esperando\n2\n", kScriptFailed},
      // Busy in a loop that never waits for anything.
      {SIGTERM, "escreve \"ocupado\"\n@volta\ndesvia @volta\n", "ocupado", kConsoleClosed},
      {SIGHUP, "escreve \"ocupado\"\n@volta\ndesvia @volta\n", "ocupado", kConsoleClosed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + " while " + c.shown);
    auto s = Start(c.script);
    ASSERT_TRUE(s->WaitForText(c.shown)) << Dump(*s);
    s->Signal(c.signal);
    EXPECT_EQ(s->WaitExit(), c.status) << Dump(*s);
    ExpectTerminalRestored(*s);
  }
}

// Waits on the network are waits like any other: a signal ends them.
TEST_F(TerminalTest, ASignalEndsAServeThatNobodyAnswers) {
  auto s = Start("escreve \"servindo\"\nserve #1 \"" + std::to_string(UnusedPort()) + "\"\n");
  ASSERT_TRUE(s->WaitForText("servindo")) << Dump(*s);
  s->Signal(SIGTERM);
  EXPECT_EQ(s->WaitExit(), kConsoleClosed) << Dump(*s);
  ExpectTerminalRestored(*s);
}

TEST_F(TerminalTest, ManyLinesScrollTheGridInTerminalsOfAnyHeight) {
  WriteIni("[VIDEO]\nCORFUNDO=1\n");
  // 40 lines and the error report's line number: the grid shows the last 24
  // lines written and an empty row 25 for the answer. A shorter terminal
  // shows the grid's last rows, where the cursor is.
  std::vector<std::string> grid;
  for (int i = 18; i <= 40; ++i) grid.push_back("linha " + std::to_string(i));
  grid.push_back("4");
  grid.push_back("");
  for (int rows : {20, 25, 30}) {
    SCOPED_TRACE("terminal of " + std::to_string(rows) + " rows");
    auto s = Start("repete i 40\n  escreve \"linha \" i\nfim repete\nsubtrai $vazio 1\n", rows);
    const int hidden = 25 - std::min(rows, 25);
    const auto shows_grid = [&](const VtScreen& v) {
      for (int r = 1; r <= std::min(rows, 25); ++r)
        if (v.Row(r) != grid[static_cast<size_t>(hidden + r - 1)]) return false;
      return v.cursor_row() == std::min(rows, 25) && v.cursor_column() == 1;
    };
    ASSERT_TRUE(s->WaitUntil(shows_grid)) << Dump(*s);
    for (int r = 1; r <= std::min(rows, 25); ++r) {
      EXPECT_EQ(s->screen().Cell(r, 1).bg, kBlue) << "row " << r;
      EXPECT_EQ(s->screen().Cell(r, 80).bg, kBlue) << "row " << r;
    }
    // Rows below the grid are the terminal's own and stay untouched.
    for (int r = 26; r <= rows; ++r) {
      EXPECT_EQ(s->screen().Row(r), "") << "row " << r;
      EXPECT_EQ(s->screen().Cell(r, 1).bg, VtScreen::kDefaultBg) << "row " << r;
    }
    s->Send("\r");
    EXPECT_EQ(s->WaitExit(), kScriptFailed) << Dump(*s);
  }
}

TEST_F(TerminalTest, UndefinedWindows1252BytesDoNotDisturbTheTerminal) {
  // U+0090 in the script is the byte 0x90, which Windows-1252 leaves undefined;
  // sent as it stands it would open a device control string.
  auto s = Start("escreve \"antes\xC2\x90" "depois\"\nescreve \"linha 2\"\nsubtrai $vazio 1\n");
  ASSERT_TRUE(s->WaitForText("linha 2")) << Dump(*s);
  EXPECT_EQ(s->screen().Row(1), "antes depois");
  s->Send("\r");
  EXPECT_EQ(s->WaitExit(), kScriptFailed);
}

// A terminal smaller than the grid shows the part around the cursor: after
// a screenful of lines the question and the caret are on its last row, a
// prompt wider than the terminal shows its end beside the caret. Once, the
// program says what is missing, in lines that fit the terminal.
TEST_F(TerminalTest, ASmallTerminalFollowsTheCursorAndSaysItIsSmall) {
  const std::string prompt = "Escreva aqui o nome completo da pessoa que vai receber esta carta: ";
  const std::string script =
      "le $primeiro\n"
      "repete i 30\n  escreve \"linha \" i\nfim repete\n"
      "escreve \"" + prompt + "\" &\n"
      "le $nome\n"
      "escreve \"Olá, \" $nome\n";
  struct Case {
    int rows, columns;
  };
  for (const Case c : {Case{24, 80}, Case{20, 60}}) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    const std::string message = SmallTerminalMessage(c.rows, c.columns);
    auto s = Start(script, c.rows, c.columns);
    // The message above the first question, broken where the terminal ends,
    // and the caret at the start of the next row. The output comes in
    // pieces: the screen is judged once it has settled there.
    const auto message_above_caret = [&](const VtScreen& v) {
      if (!v.cursor_visible() || v.cursor_row() <= 1 || v.cursor_column() != 1) return false;
      std::string shown;
      for (int r = 1; r < v.cursor_row(); ++r) shown += (r > 1 ? " " : "") + v.Row(r);
      return shown == message;
    };
    ASSERT_TRUE(s->WaitUntil(message_above_caret)) << message << "\n" << Dump(*s);

    const auto asks_for_the_name = [&](const VtScreen& v) {
      const int at = v.cursor_column();
      return v.cursor_row() == c.rows && at > 2 && v.Cell(v.cursor_row(), at - 2).ch == U':' &&
             v.Row(c.rows).ends_with("esta carta:");
    };
    ASSERT_TRUE(s->Press("<Enter>", asks_for_the_name)) << Dump(*s);
    const auto typed = [&](const VtScreen& v) {
      const int at = v.cursor_column();
      return v.cursor_row() == c.rows && at > 3 && v.Cell(c.rows, at - 3).ch == U'A' &&
             v.Cell(c.rows, at - 2).ch == U'n' && v.Cell(c.rows, at - 1).ch == U'a';
    };
    ASSERT_TRUE(s->Press("Ana", typed)) << Dump(*s);
    s->Send("\r");
    EXPECT_EQ(s->WaitExit(), 0) << Dump(*s);
    EXPECT_TRUE(s->screen().Contains("Olá, Ana")) << Dump(*s);
    EXPECT_EQ(TimesSpoken(message), 1);
    ExpectTerminalRestored(*s);
  }
}

// The run loop looks at the view's size again only after the console has
// pumped: a terminal made small while the script waits for a key is told of
// before the next line writes, and once only however many lines follow.
TEST_F(TerminalTest, ATerminalMadeSmallDuringAWaitIsToldBeforeTheNextLine) {
  auto s = Start("escreve \"Nome: \" &\nle $nome\nrepete i 3\n  escreve \"depois \" i\nfim repete\nle $fim\n",
                 25, 80);
  const auto waits_for_a_key = [](const VtScreen& v) {
    return v.cursor_visible() && v.cursor_row() == 1 && v.cursor_column() == 7;
  };
  ASSERT_TRUE(s->WaitUntil(waits_for_a_key)) << Dump(*s);
  s->Resize(20, 60);
  s->Send("Ana\r");
  ASSERT_TRUE(s->WaitForText("depois 3")) << Dump(*s);
  s->Send("\r");
  EXPECT_EQ(s->WaitExit(), 0) << Dump(*s);
  const std::string message = SmallTerminalMessage(20, 60);
  EXPECT_EQ(TimesSpoken(message), 1);
  const std::string spoken = ReadFile(transcript());
  EXPECT_LT(spoken.find(message), spoken.find("fala: depois 1")) << spoken;
  ExpectTerminalRestored(*s);
}

// A terminal made large enough shows the whole grid again at once; one made
// small again is not told about a second time.
TEST_F(TerminalTest, AResizedTerminalShowsWhatFitsAtOnce) {
  const std::string filler(60, '-');
  const std::string script = "repete i 30\n  escreve \"linha \" i \" " + filler +
                             "|\"\nfim repete\n"
                             "escreve \"Nome: \" &\nle $nome\nle $fim\nescreve \"fim\"\n";
  auto s = Start(script, 20, 60);
  const auto waits_on_row = [](int row, int column) {
    return [=](const VtScreen& v) {
      return v.cursor_visible() && v.cursor_row() == row && v.cursor_column() == column;
    };
  };
  ASSERT_TRUE(s->WaitUntil(waits_on_row(20, 7))) << Dump(*s);
  EXPECT_EQ(s->screen().Row(20), "Nome:");
  EXPECT_EQ(s->screen().Row(19), ("linha 30 " + filler).substr(0, 60));

  s->Resize(25, 80);
  const auto whole_grid = [&](const VtScreen& v) {
    for (int r = 1; r <= 24; ++r)
      if (v.Row(r) != "linha " + std::to_string(r + 6) + " " + filler + "|") return false;
    return v.Row(25) == "Nome:" && waits_on_row(25, 7)(v);
  };
  ASSERT_TRUE(s->WaitUntil(whole_grid)) << Dump(*s);

  ASSERT_TRUE(s->Press("Ana<Enter>", waits_on_row(25, 1))) << Dump(*s);
  s->Resize(22, 70);
  ASSERT_TRUE(s->WaitUntil([](const VtScreen& v) {
    return v.Row(21) == "Nome: Ana" && v.cursor_row() == 22;
  })) << Dump(*s);
  s->Send("\r");
  EXPECT_EQ(s->WaitExit(), 0) << Dump(*s);
  EXPECT_EQ(TimesSpoken(SmallTerminalMessage(20, 60)), 1);
  EXPECT_EQ(ReadFile(transcript()).find("fala: O terminal tem 70"), std::string::npos);
  ExpectTerminalRestored(*s);
}

}  // namespace
}  // namespace morventa::testing
