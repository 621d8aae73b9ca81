// Portuguese Braille: rows translated for a display and the cells they show,
// and the six-key Braille keyboard, alone and in the console.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "console/braille/braille_keyboard.h"
#include "console/braille/braille_text.h"
#include "console/console_window.h"
#include "system/config.h"
#include "tests/doubles/orbela_environment.h"
#include "tests/doubles/scripted_display.h"

namespace morventa::testing {
namespace {

using namespace std::string_literals;

// --- Rows in Braille text ----------------------------------------------------

struct RowCase {
  const char* utf8_row;
  std::string braille;  // Braille text bytes
};

TEST(BrailleRow, TranslatesLettersNumbersAndSigns) {
  const RowCase cases[] = {
      // Small letters and hyphens as they are; a capital gets its sign, a run
      // of capitals the double sign and, when small letters follow, the end sign.
      {"guarda-chuva", "guarda-chuva"},
      {"Olá 123", "{ol\xE1 #abc"},
      {"Éramos", "{\xE9ramos"},
      {"ONU e ÁGUA", "{{onu e {{\xE1gua"},
      {"ONUs", "{{onu~s"},
      // Ordinals: the digits low in the cell, the ending consumed.
      {"1º", "#,o"},
      {"2ª vez", "#;a vez"},
      {"10a. fila", "#,}a fila"},
      {"3os. e 21as.", "#:os e #;,as"},
      // Numbers: digits as the letters a-j; a point between short groups
      // starts the digits again, between groups of three it stays a point.
      {"1.000.000", "#a.jjj.jjj"},
      {"12.5", "#ab.#e"},
      {"123.4567", "#abc.defg"},
      {"3,14 e 10$", "#c,ad e #aj$"},
      {"2a 2k", "#b~a #bk"},
      {"fim 7.", "fim #g."},
      // Indexes and fractions after a backquote, and its signs.
      {"`12", "#,;"},
      {"`3/4", "#:4"},
      {"`+`-`=`.", "+-=."},
      {"`x`X`*", "\xD7\xD7\xD7"},
      {"`/`:", "\xF7\xF7"},
      {"`(`)`[`]", "\xEA\xE3\xE1\xFA"},
      {"`\"`'", "\xFC\xFC\xFC"},
      {"`%`^", "_}}\xE5"},
      {"`e`o", "\x80" "e\xB0"},
      {"`_`{`}", "~\xF7~l_,"},
      {"`a", "`a"},
      // Brackets around numbers are mathematical; others, and those a number
      // closes inside a text bracket, are the text's.
      {"(1+2)", "\xEA#a+#b\xE3"},
      {"[3]", "\xE1#c\xFA"},
      {"(ver 2)", "(.ver #b\\)"},
      {"(2 casas)", "(.#b casas\\)"},
      {"[a]", "[.a\\]"},
      // Signs with cells of their own.
      {"50% a/b", "#ej_} a\\,b"},
      {"“sim” \"não\"", "\"sim\" \"n\xE3o\""},
      {"ai…", "ai..."},
      {"§ ½ ¼ ¾", "ss #,b #,d #:d"},
      {"x² x³ x¹", "x\xE5#b x\xE5#c x\xE5#a"},
      {"€ ‰ – — ‘ ’ « » •", "\x80" "e _}} -- -- $\" $\" \\\" \\\" \xF5o"},
      {"ß œ \\ * ? # _", "\xAC" "b oe ~. * ? # _"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TranslateRowToBraille(Ansi(c.utf8_row)), c.braille) << c.utf8_row;
  }
}

// Dots of cells written as their dot numbers, "" a blank cell.
uint8_t Cell(std::string_view numbers) {
  uint8_t bits = 0;
  for (char n : numbers) bits |= static_cast<uint8_t>(1u << (n - '1'));
  return bits;
}

TEST(BrailleRow, AFortyCellDisplayShowsTheRowFromItsStartPaddedWithBlankCells) {
  std::vector<uint8_t> expected = {Cell("46"), Cell("135"), Cell("123"), Cell("12356"), Cell(""),
                                   Cell("3456"), Cell("1"), Cell("12"), Cell("14")};
  expected.resize(40, 0);
  std::string row = Ansi("Olá 123");
  row.resize(80, ' ');
  EXPECT_EQ(RowCells(row, 40), expected);
  // Nothing beyond the display's last cell; no cells, nothing at all.
  EXPECT_EQ(RowCells(std::string(80, 'a'), 40), std::vector<uint8_t>(40, Cell("1")));
  EXPECT_EQ(RowCells("", 12), std::vector<uint8_t>(12, 0));
  EXPECT_TRUE(RowCells("abc", 0).empty());
}

TEST(BrailleRow, CharactersWithoutACellShowBlank) {
  // † and © have Braille ASCII codes of 128 and more; a tab has none at all.
  EXPECT_EQ(RowCells(Ansi("a†©\tb"), 5), (std::vector<uint8_t>{Cell("1"), 0, 0, 0, Cell("12")}));
}

TEST(BrailleRow, TheCellTableFollowsBrailleAsciiWithSmallLettersAsCapitals) {
  const struct {
    uint8_t ascii;
    uint8_t dots;
  } cases[] = {
      {' ', 0},           {'!', Cell("2346")}, {'#', Cell("3456")}, {'0', Cell("356")},
      {'=', Cell("123456")}, {'@', Cell("4")}, {'A', Cell("1")},    {'Z', Cell("1356")},
      {'_', Cell("456")}, {'`', Cell("4")},    {'a', Cell("1")},    {'z', Cell("1356")},
      {'~', Cell("45")},  {127, Cell("123456")}, {31, 0},           {0, 0},
      {128, 0},           {0xFF, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(BrailleAsciiDots(c.ascii), c.dots) << int(c.ascii);
}

// --- The Braille keyboard ------------------------------------------------------

// Each chord: its keys pressed together, then released in the same order.
std::string Type(BrailleKeyboard& keyboard, const std::vector<std::string>& chords) {
  std::string typed;
  for (const std::string& chord : chords) {
    for (char key : chord) keyboard.KeyDown(key, false);
    for (char key : chord) {
      const BrailleKeyboard::Release r = keyboard.KeyUp(key, false);
      if (r.typed) typed += static_cast<char>(*r.typed);
    }
  }
  return typed;
}

struct ChordCase {
  int mode;
  std::vector<std::string> chords;
  std::string typed;
};

TEST(BrailleKeyboard, ChordsTypeTheirCellsAndModeTwoHonoursTheSigns) {
  const ChordCase cases[] = {
      {1, {"F"}, "a"},
      {1, {"FD"}, "b"},
      {1, {"S"}, "'"},
      {1, {" "}, " "},
      {1, {"FKL"}, "\xFB"},
      {1, {"JL", "F"}, "{a"},
      {1, {"FDSJKL"}, "\xE9"},
      // Space with dots: the control character of the cell.
      {1, {" DF"}, "\x02"},
      {2, {"FJ "}, "\x03"},
      // Letters that are not dots type nothing.
      {1, {"A", "G", "H"}, ""},
      {2, {"S"}, "."},
      {2, {"FKL"}, "@"},
      {2, {"JL", "F"}, "A"},
      {2, {"JL", "F", "F"}, "Aa"},
      // Two capital signs lock capitals until a chord with the space.
      {2, {"JL", "JL", "FJ", "F", "DSJ", "F", " ", "F"}, "CASA a"},
      {2, {"JL", "JL", "FJ", " DF", "F"}, "C\x02" "a"},
      {2, {"SJKL", "F", "FD"}, "12"},
      {2, {"SJKL", "FJ", "FDJ", "DJ", "DJK"}, "3690"},
      // Number mode ends at the cell of dot 5 (typed) or a space chord.
      {2, {"SJKL", "F", "K", "F"}, "1~a"},
      {2, {"SJKL", "F", " ", "F"}, "1 a"},
      {2, {"JL", "SJKL", "F"}, "1"},
  };
  for (const auto& c : cases) {
    BrailleKeyboard keyboard;
    keyboard.SetMode(c.mode);
    std::string name;
    for (const auto& chord : c.chords) name += "[" + chord + "]";
    EXPECT_EQ(Type(keyboard, c.chords), c.typed) << "mode " << c.mode << " " << name;
  }
}

TEST(BrailleKeyboard, ACellIsCompleteWhenItsLastKeyIsReleased) {
  BrailleKeyboard keyboard;
  keyboard.SetMode(1);
  // Rolled: F down, D down, F up, S down, D up, S up gives dots 1, 2, 3.
  EXPECT_TRUE(keyboard.KeyDown('F', false));
  EXPECT_TRUE(keyboard.KeyDown('D', false));
  EXPECT_FALSE(keyboard.KeyUp('F', false).typed);
  EXPECT_TRUE(keyboard.KeyDown('S', false));
  EXPECT_FALSE(keyboard.KeyUp('D', false).typed);
  EXPECT_EQ(keyboard.KeyUp('S', false).typed, 'l');
  // A key that went down with Ctrl, or before the mode was on, types no
  // cell when it comes up.
  EXPECT_FALSE(keyboard.KeyDown('F', true));
  const BrailleKeyboard::Release up = keyboard.KeyUp('F', false);
  EXPECT_TRUE(up.handled);
  EXPECT_FALSE(up.typed);
  // Other keys are not the keyboard's.
  EXPECT_FALSE(keyboard.KeyDown(0, false));
  EXPECT_FALSE(keyboard.KeyUp(0, false).handled);
}

TEST(BrailleKeyboard, ReleasingAnotherKeyOrOneWithCtrlEndsCapitalsAndNumbers) {
  for (const bool ctrl : {false, true}) {
    BrailleKeyboard keyboard;
    keyboard.SetMode(2);
    EXPECT_EQ(Type(keyboard, {"JL", "JL", "SJKL"}), "");
    const BrailleKeyboard::Release r = keyboard.KeyUp(ctrl ? 'C' : 0, ctrl);
    EXPECT_FALSE(r.handled);
    EXPECT_EQ(Type(keyboard, {"F"}), "a") << "ctrl " << ctrl;
  }
}

TEST(BrailleKeyboard, EachModeChangeSaysItselfInTones) {
  BrailleKeyboard keyboard;
  EXPECT_TRUE(keyboard.SetMode(0).empty());
  EXPECT_FALSE(keyboard.KeyDown('F', false));
  const struct {
    bool step;  // Ctrl+Alt+F11; otherwise Ctrl+Alt+F12
    int mode;
    std::vector<int> tones;
  } steps[] = {
      {true, 1, {800, 1600}}, {true, 2, {800, 400}}, {true, 1, {800, 1600}},
      {false, 0, {100}},      {false, 0, {}},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(s.step ? keyboard.StepMode() : keyboard.SetMode(0), s.tones) << "to " << s.mode;
    EXPECT_EQ(keyboard.mode(), s.mode);
  }
  EXPECT_EQ(keyboard.SetMode(3), (std::vector<int>{800, 1600}));
  EXPECT_EQ(keyboard.mode(), 1);
  // Turning it off drops a cell half typed.
  keyboard.KeyDown('F', false);
  keyboard.SetMode(0);
  keyboard.SetMode(1);
  EXPECT_FALSE(keyboard.KeyUp('F', false).typed);
}

// --- In the console --------------------------------------------------------

constexpr Modifiers kCtrlAltHeld{false, true, true};

// The tone's sound output: the first second of each tone played.
struct ToneLog {
  std::vector<std::vector<uint8_t>> tones;
};

class ToneRecorder : public AudioOutput {
 public:
  explicit ToneRecorder(std::shared_ptr<ToneLog> log) : log_(std::move(log)) {}
  int Open(const AudioFormat&) override {
    open_ = true;
    first_ = true;
    return kAudioOk;
  }
  bool IsOpen() const override { return open_; }
  int Write(uint32_t, const uint8_t* bytes, size_t count) override {
    if (first_) log_->tones.emplace_back(bytes, bytes + count);
    first_ = false;
    return kAudioOk;
  }
  std::vector<FinishedBlock> TakeFinished() override { return {}; }
  void Reset() override {}
  void Close() override { open_ = false; }

 private:
  std::shared_ptr<ToneLog> log_;
  bool open_ = false;
  bool first_ = false;
};

std::vector<uint8_t> Second(int frequency) {
  const std::vector<uint8_t> image = ToneGenerator::SquareWaveImage(frequency);
  return {image.begin() + 44, image.end()};
}

class BrailleConsole : public ::testing::Test {
 protected:
  void Open(const std::string& ini, bool releases) {
    env_.WriteUserIni(ini);
    config_ = std::make_unique<Config>(env_.locations());
    log_->reports_releases = releases;
    ConsoleBackends backends;
    backends.tone_audio = [tones = tones_] { return std::make_unique<ToneRecorder>(tones); };
    console_ = std::make_unique<ConsoleWindow>(*config_, ScriptedDisplay(log_), std::move(backends));
    console_->EnsureConsole();
  }

  // One batch of events, then the bytes they queued.
  std::string Queued(std::function<void(ConsoleEvents&)> batch) {
    log_->Then(std::move(batch));
    console_->KeyPending();
    std::string bytes;
    while (!console_->key_queue().empty()) bytes += static_cast<char>(console_->key_queue().Pop());
    return bytes;
  }

  static void Chord(ConsoleEvents& e, const std::string& keys) {
    for (char k : keys) e.KeyPressed(k, {});
    for (char k : keys) e.KeyReleased(k, {});
  }

  OrbelaEnvironment env_;
  std::shared_ptr<DisplayLog> log_ = std::make_shared<DisplayLog>();
  std::shared_ptr<ToneLog> tones_ = std::make_shared<ToneLog>();
  std::unique_ptr<Config> config_;
  std::unique_ptr<ConsoleWindow> console_;
};

TEST_F(BrailleConsole, TheConfiguredModeSoundsAtCreationAndChordsTypeWhileLettersDoNot) {
  Open("[BRAILLE]\nMODO=2\n", true);
  EXPECT_EQ(console_->braille_mode(), 2);
  EXPECT_EQ(tones_->tones, (std::vector<std::vector<uint8_t>>{Second(800), Second(400)}));
  EXPECT_FALSE(console_->tone_playing());
  // The letter and space characters a window also reports are the chords'.
  EXPECT_EQ(Queued([](ConsoleEvents& e) {
              e.KeyPressed('J', {});
              e.KeyPressed('L', {});
              e.KeyReleased('L', {});
              e.KeyReleased('J', {});
              e.KeyPressed('F', {});
              e.CharTyped('f', {});
              e.KeyReleased('F', {});
              e.CharTyped(' ', {});
              e.CharTyped('1', {});
              e.CharTyped(6, {false, true, false});
            }),
            "A1\x06");
  // Space with the cell of à is the control character 0, which would make
  // the next byte read as a function key's code: it types nothing.
  EXPECT_EQ(Queued([](ConsoleEvents& e) { Chord(e, " FDJL"); }), "");
  EXPECT_EQ(Queued([](ConsoleEvents& e) { Chord(e, " FJ"); }), "\x03");
}

TEST_F(BrailleConsole, CtrlAltF11StepsTheModeAndCtrlAltF12EndsItWithTheirTonesAndNoKey) {
  Open("", true);
  EXPECT_TRUE(tones_->tones.empty());
  const struct {
    SpecialKey key;
    int mode;
    std::vector<int> tones;
  } steps[] = {
      {SpecialKey::kF11, 1, {800, 1600}}, {SpecialKey::kF11, 2, {800, 400}},
      {SpecialKey::kF11, 1, {800, 1600}}, {SpecialKey::kF12, 0, {100}},
  };
  for (const auto& s : steps) {
    tones_->tones.clear();
    EXPECT_EQ(Queued([&s](ConsoleEvents& e) { e.KeyDown(s.key, kCtrlAltHeld); }), "");
    EXPECT_EQ(console_->braille_mode(), s.mode);
    std::vector<std::vector<uint8_t>> heard;
    for (int f : s.tones) heard.push_back(Second(f));
    EXPECT_EQ(tones_->tones, heard) << "mode " << s.mode;
  }
  // Off, the letters type again; Ctrl+F11 alone is still the battery key.
  EXPECT_EQ(Queued([](ConsoleEvents& e) {
              e.KeyPressed('F', {});
              e.CharTyped('f', {});
              e.KeyReleased('F', {});
              e.KeyDown(SpecialKey::kF11, {false, true, false});
            }),
            "f\0h"s);
}

TEST_F(BrailleConsole, CtrlAltF11PressedAgainWhileTheTonesSoundStepsOnceMore) {
  Open("", true);
  // The second press comes with the first tone's wait, the third with it.
  log_->Then([](ConsoleEvents& e) { e.KeyDown(SpecialKey::kF11, kCtrlAltHeld); });
  log_->Then([](ConsoleEvents& e) {
    e.KeyDown(SpecialKey::kF11, kCtrlAltHeld);
    e.KeyDown(SpecialKey::kF11, kCtrlAltHeld);
  });
  console_->KeyPending();
  EXPECT_EQ(console_->braille_mode(), 1);
  EXPECT_EQ(tones_->tones, (std::vector<std::vector<uint8_t>>{Second(800), Second(1600), Second(800), Second(1600)}));
}

TEST_F(BrailleConsole, WithoutKeyReleasesTheModeStaysOffAndTheUserIsToldOnce) {
  Open("[BRAILLE]\nMODO=1\n", false);
  EXPECT_EQ(console_->braille_mode(), 0);
  EXPECT_TRUE(tones_->tones.empty());
  EXPECT_TRUE(console_->TakeBrailleUnavailable());
  EXPECT_FALSE(console_->TakeBrailleUnavailable());
  EXPECT_EQ(Queued([](ConsoleEvents& e) {
              e.CharTyped('f', {});
              e.CharTyped(' ', {});
              e.KeyDown(SpecialKey::kF11, {false, true, true});
            }),
            "f ");
  EXPECT_EQ(console_->braille_mode(), 0);
  EXPECT_FALSE(console_->TakeBrailleUnavailable());
}

TEST_F(BrailleConsole, WithoutKeyReleasesCtrlAltF11IsToldWhenTheModeWasOff) {
  Open("", false);
  EXPECT_FALSE(console_->TakeBrailleUnavailable());
  EXPECT_EQ(Queued([](ConsoleEvents& e) { e.KeyDown(SpecialKey::kF11, {false, true, true}); }), "");
  EXPECT_TRUE(console_->TakeBrailleUnavailable());
}

}  // namespace
}  // namespace morventa::testing
