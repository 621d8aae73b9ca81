// How a text to be spoken is cut into words, numbers, spelled runs, signs,
// punctuation with its pauses and the clicks of long repeats.
#include "speech/text_segments.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/text_encoding.h"

namespace morventa {

void PrintTo(const TextSegment& s, std::ostream* os) {
  static constexpr const char* kKinds[] = {"Words", "Number", "Zero",  "Spelled", "Sign",
                                           "Punctuation", "Minus", "Tab", "Click"};
  static constexpr const char* kPauses[] = {"", " comma", " colon", " point"};
  *os << kKinds[static_cast<int>(s.kind)] << "(\"";
  for (const unsigned char c : s.text) {
    if (c >= 32 && c < 127) {
      *os << c;
    } else {
      *os << "\\x" << std::hex << static_cast<int>(c) << std::dec;
    }
  }
  *os << "\"" << kPauses[static_cast<int>(s.pause)] << ")";
}

namespace {

TextSegment Said(SegmentKind kind, std::string text = "", SegmentPause pause = SegmentPause::kNone) {
  return {kind, std::move(text), pause};
}
TextSegment Words(std::string text) { return Said(SegmentKind::kWords, std::move(text)); }
TextSegment Number(std::string digits) { return Said(SegmentKind::kNumber, std::move(digits)); }
TextSegment Spelled(std::string text) { return Said(SegmentKind::kSpelled, std::move(text)); }
TextSegment Sign(std::string c) { return Said(SegmentKind::kSign, std::move(c)); }
TextSegment Punctuation(std::string c, SegmentPause pause = SegmentPause::kNone) {
  return Said(SegmentKind::kPunctuation, std::move(c), pause);
}
const TextSegment kZero = Said(SegmentKind::kZero);
const TextSegment kMinus = Said(SegmentKind::kMinus);
const TextSegment kTab = Said(SegmentKind::kTab);
const TextSegment kClick = Said(SegmentKind::kClick);
constexpr SegmentPause kComma = SegmentPause::kComma;
constexpr SegmentPause kColon = SegmentPause::kColon;
constexpr SegmentPause kPoint = SegmentPause::kPoint;

struct SegmentCase {
  const char* what;
  std::string text;  // Windows-1252
  std::vector<TextSegment> segments;
};

void PrintTo(const SegmentCase& c, std::ostream* os) { *os << c.what; }

class TextSegmentation : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(TextSegmentation, CutsTheTextIntoWhatIsSaid) {
  EXPECT_EQ(SegmentText(GetParam().text), GetParam().segments);
}

// The blank read after every text ends the last run of words.
const SegmentCase kCases[] = {
    {"nothing to say", "", {}},
    {"blanks and line ends only", " \r\n  ", {}},
    {"a tab alone sounds", "\t", {kTab, Words(" ")}},
    {"a tab among blanks", " \t\r\n", {Words(" "), kTab, Words(" ")}},
    {"a form feed alone is a sign", "\f", {Sign("\f"), Words(" ")}},
    {"one run of words and blanks", "casa grande", {Words("casa grande ")}},
    {"accented letters are letters", Ansi("Ação é já"), {Words(Ansi("Ação é já "))}},
    {"words, a number and pauses", "casa 12, fim.",
     {Words("casa "), Number("12"), Punctuation(",", kComma), Words(" fim"), Punctuation(".", kPoint),
      Words(" ")}},
    {"zeros outside a number", "007 100",
     {kZero, kZero, Number("7"), Words(" "), Number("100"), Words(" ")}},
    {"six digits are a number, seven are spelled", "123456 1234567",
     {Number("123456"), Words(" "), Spelled("1234567"), Words(" ")}},
    {"digits joined by hyphens are spelled", "12-34-5", {Spelled("12-34-5"), Words(" ")}},
    {"a minus sign before digits", "-5 x-1",
     {kMinus, Number("5"), Words(" x"), kMinus, Number("1"), Words(" ")}},
    {"decimal separators run on without a pause", "3,5 e 2.25",
     {Number("3"), Punctuation(","), Number("5"), Words(" e "), Number("2"), Punctuation("."),
      Number("25"), Words(" ")}},
    {"a hyphenated word is two words", "guarda-chuva", {Words("guarda"), Words("chuva ")}},
    {"a dash between blanks pauses", Ansi("sim - não"),
     {Words("sim "), Punctuation("-", kComma), Words(Ansi(" não "))}},
    {"a hyphen before a sign is a sign", "-a -?",
     {Sign("-"), Words("a "), Sign("-"), Sign("?"), Words(" ")}},
    {"a hyphen at the end pauses", "fim-", {Words("fim"), Punctuation("-", kComma), Words(" ")}},
    {"two hyphens", "a--b",
     {Words("a"), Punctuation("-"), Sign("-"), Words("b ")}},
    {"brackets, colons and semicolons always pause", "(a): b;",
     {Punctuation("(", kColon), Words("a"), Punctuation(")", kColon), Punctuation(":", kColon),
      Words(" b"), Punctuation(";", kColon), Words(" ")}},
    {"www alone is spelled", "www.morventa.pt",
     {Spelled("www"), Punctuation("."), Words("morventa"), Punctuation("."), Words("pt ")}},
    {"www in capitals between blanks", " WWW ", {Spelled("WWW")}},
    {"the colon of an address is spelled", "http://x",
     {Words("http"), Spelled(":"), Sign("/"), Sign("/"), Words("x ")}},
    {"tabs sound, line ends say nothing", "a\tb\r\nc", {Words("a"), kTab, Words("b"), Words("c ")}},
    {"signs and control characters", "#\x01x",
     {Sign("#"), Sign("\x01"), Words("x ")}},
    {"from the fifth of a sign in a row only clicks", "!!!!!!",
     {Sign("!"), Sign("!"), Sign("!"), Sign("!"), kClick, kClick, Words(" ")}},
    {"another sign starts the count again", "!!!!?!",
     {Sign("!"), Sign("!"), Sign("!"), Sign("!"), Sign("?"), Sign("!"), Words(" ")}},
    {"words between signs do not break a repeat", "a.b.c.d.e.",
     {Words("a"), Punctuation("."), Words("b"), Punctuation("."), Words("c"), Punctuation("."),
      Words("d"), Punctuation("."), Words("e"), kClick, Words(" ")}},
    {"a fifth hyphen is still said after its click", "-----",
     {Punctuation("-"), Punctuation("-"), Punctuation("-"), Punctuation("-"), kClick,
      Punctuation("-", kComma), Words(" ")}},
    {"a long run of letters stays one run", std::string(2000, 'a'), {Words(std::string(2000, 'a') + " ")}},
    {"a long run of digits is spelled", std::string(40, '9'), {Spelled(std::string(40, '9')), Words(" ")}},
};
INSTANTIATE_TEST_SUITE_P(Speech, TextSegmentation, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace morventa
