// The console on a Braille display: what each display key types, rows shown
// once and found again after BRLTTY restarts, keys kept with the server while
// the queue is full, and the console's rows and hidden text on the cells. A
// stand-in plays BRLTTY's side of the link.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "console/braille/braille_display.h"
#include "console/braille/braille_text.h"
#include "console/console_window.h"
#include "console/key_codes.h"
#include "system/config.h"
#include "tests/doubles/orbela_environment.h"
#include "tests/doubles/scripted_display.h"

namespace morventa::testing {
namespace {

using Kind = BrailleKeyPress::Kind;

BrailleKeyPress Key(Kind kind) {
  BrailleKeyPress key;
  key.kind = kind;
  return key;
}
BrailleKeyPress Dots(int dots, bool space = false) {
  BrailleKeyPress key = Key(Kind::kDots);
  key.dots = dots;
  key.space = space;
  return key;
}
BrailleKeyPress Char(char32_t code_point) {
  BrailleKeyPress key = Key(Kind::kCharacter);
  key.code_point = code_point;
  return key;
}

struct KeyCase {
  const char* what;
  BrailleKeyPress key;
  std::optional<DisplayKeyBytes> typed;
};

TEST(DisplayKeys, EachKeyOfTheDisplayTypesItsConsoleKey) {
  const DisplayKeyBytes up{true, kKeyUp};
  const DisplayKeyBytes down{true, kKeyDown};
  BrailleKeyPress enter = Key(Kind::kControl);
  enter.control = 13;
  BrailleKeyPress f1 = Key(Kind::kSpecial);
  f1.special = SpecialKey::kF1;
  BrailleKeyPress page_down = Key(Kind::kSpecial);
  page_down.special = SpecialKey::kPageDown;
  const KeyCase cases[] = {
      {"line up", Key(Kind::kLineUp), up},
      {"line down", Key(Kind::kLineDown), down},
      // One row, never panned: the panning keys walk the lines too.
      {"pan left", Key(Kind::kPanLeft), up},
      {"pan right", Key(Kind::kPanRight), down},
      {"line start", Key(Kind::kLineStart), DisplayKeyBytes{true, kKeyHome}},
      {"line end", Key(Kind::kLineEnd), DisplayKeyBytes{true, kKeyEnd}},
      {"dots 1", Dots(1), DisplayKeyBytes{false, 'a'}},
      {"dots 1-2-4", Dots(11), DisplayKeyBytes{false, 'f'}},
      {"dot 3 is the point", Dots(4), DisplayKeyBytes{false, '.'}},
      {"dots 1-5-6 are the at sign", Dots(49), DisplayKeyBytes{false, '@'}},
      {"dots 1-2-3-5-6", Dots(55), DisplayKeyBytes{false, 0xE1}},  // á
      {"dot 7 alone", Dots(64), DisplayKeyBytes{false, kKeyBackspace}},
      {"dot 8 alone", Dots(128), DisplayKeyBytes{false, kKeyEnter}},
      {"dots 7 and 8", Dots(192), DisplayKeyBytes{false, kKeyEscape}},
      {"the space bar", Dots(0, true), DisplayKeyBytes{false, ' '}},
      {"space with dots 1-4 (c)", Dots(9, true), DisplayKeyBytes{false, 3}},
      {"space with dots 1-2 (b)", Dots(3, true), DisplayKeyBytes{false, 2}},
      // Eight-dot Braille: dot 7 makes the capital, dot 8 adds nothing.
      {"dot 7 with a", Dots(64 | 1), DisplayKeyBytes{false, 'A'}},
      {"dot 7 with á", Dots(64 | 55), DisplayKeyBytes{false, 0xC1}},
      {"dot 7 with a sign", Dots(64 | 4), DisplayKeyBytes{false, '.'}},
      {"dot 8 with a", Dots(128 | 1), DisplayKeyBytes{false, 'a'}},
      {"the display's Enter", enter, DisplayKeyBytes{false, kKeyEnter}},
      {"the display's F1", f1, DisplayKeyBytes{true, kKeyF1}},
      {"the display's Page Down", page_down, DisplayKeyBytes{true, kKeyPageDown}},
      {"a character", Char(U'ç'), DisplayKeyBytes{false, 0xE7}},
      {"the euro", Char(U'€'), DisplayKeyBytes{false, 0x80}},
      {"a character outside the code page", Char(U'\u4E00'), std::nullopt},
      {"NUL would start an extended key", Char(0), std::nullopt},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(DisplayKeyToConsole(c.key), c.typed) << c.what;
}

// BRLTTY's side: what reached the display, and keys waiting to be read.
struct ServerLog {
  bool up = true;
  int connections = 0;
  BrailleSeat seat;
  std::vector<std::vector<uint8_t>> writes;
  std::deque<BrailleKeyPress> keys;
};

class StandInLink : public BrailleLink {
 public:
  explicit StandInLink(std::shared_ptr<ServerLog> log) : log_(std::move(log)) {}
  int cell_count() const override { return 40; }
  int descriptor() const override { return 100 + log_->connections; }
  bool Write(const std::vector<uint8_t>& cells) override {
    if (!log_->up) return false;
    log_->writes.push_back(cells);
    return true;
  }
  std::optional<BrailleKeyPress> ReadKey(bool* lost) override {
    *lost = !log_->up;
    if (*lost || log_->keys.empty()) return std::nullopt;
    const BrailleKeyPress key = log_->keys.front();
    log_->keys.pop_front();
    return key;
  }

 private:
  std::shared_ptr<ServerLog> log_;
};

BrailleDisplay::Connector ConnectTo(std::shared_ptr<ServerLog> log) {
  return [log](const BrailleSeat& seat) -> std::unique_ptr<BrailleLink> {
    if (!log->up) return nullptr;
    ++log->connections;
    log->seat = seat;
    return std::make_unique<StandInLink>(log);
  };
}

std::vector<uint8_t> RowOf(const std::string& utf8) {
  std::string row = Ansi(utf8);
  row.resize(kColumns, ' ');
  return RowCells(row, 40);
}

TEST(BrailleDisplayLink, ARowIsSentOnceAndFoundAgainAfterTheServerRestarts) {
  auto server = std::make_shared<ServerLog>();
  int64_t now = 5000;
  BrailleDisplay display(ConnectTo(server), [&] { return now; });
  display.Open({BrailleSeat::Kind::kTerminal, 0});
  ASSERT_TRUE(display.active());
  EXPECT_EQ(display.descriptor(), 101);

  std::string row = Ansi("Olá 123");
  row.resize(kColumns, ' ');
  display.ShowRow(row);
  display.ShowRow(row);
  ASSERT_EQ(server->writes.size(), 1u) << "cells already shown are not sent again";
  EXPECT_EQ(server->writes[0], RowOf("Olá 123"));

  // BRLTTY goes away: the next row finds it gone, and the display is quiet.
  server->up = false;
  std::string other = "outra linha";
  other.resize(kColumns, ' ');
  display.ShowRow(other);
  EXPECT_FALSE(display.active());
  EXPECT_EQ(display.descriptor(), -1);
  // Back again: not looked for before a second has passed, then found.
  server->up = true;
  now += 500;
  display.ShowRow(other);
  EXPECT_EQ(server->connections, 1);
  now += 600;
  display.ShowRow(other);
  EXPECT_EQ(server->connections, 2);
  EXPECT_TRUE(display.active());
  ASSERT_EQ(server->writes.size(), 2u);
  EXPECT_EQ(server->writes[1], RowOf("outra linha"));
}

TEST(BrailleDisplayLink, NoServerAtStartIsNeverLookedForAgain) {
  auto server = std::make_shared<ServerLog>();
  server->up = false;
  int64_t now = 0;
  BrailleDisplay display(ConnectTo(server), [&] { return now; });
  display.Open({BrailleSeat::Kind::kTerminal, 0});
  server->up = true;
  for (int i = 0; i < 3; ++i) {
    now += 5000;
    display.ShowRow(std::string(kColumns, 'a'));
  }
  EXPECT_EQ(server->connections, 0);
  EXPECT_FALSE(display.wanted());
}

TEST(BrailleDisplayLink, KeysThatDoNotFitStayWithTheServer) {
  auto server = std::make_shared<ServerLog>();
  BrailleDisplay display(ConnectTo(server), [] { return int64_t{0}; });
  display.Open({BrailleSeat::Kind::kTerminal, 0});
  server->keys = {Dots(1), Key(Kind::kLineDown), Dots(3)};
  size_t room = 3;
  std::vector<DisplayKeyBytes> typed;
  display.TakeKeys([&] { return room; }, [&](const DisplayKeyBytes& key) {
    typed.push_back(key);
    room -= key.extended ? 2 : 1;
  });
  // "a" took one byte, Down two; "b" waits for room.
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_EQ(typed[1], (DisplayKeyBytes{true, kKeyDown}));
  EXPECT_EQ(server->keys.size(), 1u);
}

// --- In the console ---------------------------------------------------------

class DisplayConsole : public ::testing::Test {
 protected:
  void Open(BrailleSeat seat) {
    config_ = std::make_unique<Config>(env_.locations());
    log_->braille_seat = seat;
    ConsoleBackends backends;
    backends.braille_display = ConnectTo(server_);
    console_ = std::make_unique<ConsoleWindow>(*config_, ScriptedDisplay(log_), std::move(backends));
    console_->EnsureConsole();
  }

  OrbelaEnvironment env_;
  std::shared_ptr<DisplayLog> log_ = std::make_shared<DisplayLog>();
  std::shared_ptr<ServerLog> server_ = std::make_shared<ServerLog>();
  std::unique_ptr<Config> config_;
  std::unique_ptr<ConsoleWindow> console_;
};

TEST_F(DisplayConsole, TheFrontEndsSeatIsTakenAndItsWaitWatchesTheKeys) {
  Open({BrailleSeat::Kind::kWindow, 0x2a00007});
  EXPECT_EQ(server_->seat.kind, BrailleSeat::Kind::kWindow);
  EXPECT_EQ(server_->seat.window_id, 0x2a00007u);
  EXPECT_EQ(log_->watched_fd, 101);
}

TEST_F(DisplayConsole, APipeLeavesTheDisplayToTheUsersOwnReader) {
  Open({BrailleSeat::Kind::kNone, 0});
  EXPECT_EQ(server_->connections, 0);
  EXPECT_FALSE(console_->braille_display_active());
}

TEST_F(DisplayConsole, TheRowWrittenThenTheCursorsRowAreShown) {
  Open({BrailleSeat::Kind::kTerminal, 0});
  console_->PutText(Ansi("Olá 123\r\nsegunda"));
  ASSERT_GE(server_->writes.size(), 2u);
  // Each row as it was finished, the last one where the cursor stays.
  EXPECT_NE(std::find(server_->writes.begin(), server_->writes.end(), RowOf("Olá 123")), server_->writes.end());
  EXPECT_EQ(server_->writes.back(), RowOf("segunda"));
  console_->MoveCursor(1, 1);
  EXPECT_EQ(server_->writes.back(), RowOf("Olá 123"));
}

TEST_F(DisplayConsole, TextInItsBackgroundsColourStaysOffTheCells) {
  Open({BrailleSeat::Kind::kTerminal, 0});
  console_->PutText("senha: ");
  console_->SetTextColour(0);
  console_->SetBackColour(0);
  console_->PutText("segredo");
  EXPECT_EQ(server_->writes.back(), RowOf("senha:"));
}

TEST_F(DisplayConsole, DisplayKeysWakeAWaitingKeyRead) {
  Open({BrailleSeat::Kind::kTerminal, 0});
  server_->keys = {Key(Kind::kLineDown), Dots(1), Dots(128)};
  // The display's descriptor wakes the wait, with nothing else to report.
  log_->Then([](ConsoleEvents&) {});
  EXPECT_EQ(console_->TakeKey(), kKeyExtended);
  EXPECT_EQ(console_->TakeKey(), kKeyDown);
  EXPECT_EQ(console_->TakeKey(), 'a');
  EXPECT_EQ(console_->TakeKey(), kKeyEnter);
}

}  // namespace
}  // namespace morventa::testing
