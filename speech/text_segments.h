// How a text to be spoken is cut into the pieces the speech service says one
// after another: runs of words for the voice, numbers said in words, zeros,
// things spelled, signs said by their recorded sounds, punctuation with its
// pause, and the clicks that stand for long repeats of one sign. Only the
// text decides the cut; whether the voice is open, a key is pending or how
// long a pause lasts is for the one who speaks the pieces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morventa {

enum class SegmentKind {
  kWords,        // letters, bytes above 127 and blanks, for the voice
  kNumber,       // 1 to 6 digits not starting with 0, said in words
  kZero,         // a 0 outside a number: the sound "_zero"
  kSpelled,      // said character by character: long or hyphenated digit
                 // runs, "www", the colon of "://"
  kSign,         // one character said by its recorded sound
  kPunctuation,  // one character said once the voice is quiet, then a pause
  kMinus,        // a '-' before a digit: the sound "_MENOS"
  kTab,          // the sound "_FON9"
  kClick,        // a fifth or later repeat of a sign in a row: only a click,
                 // though a '-' or the colon of "://" is still said after it
};

// The pauses take their lengths from the speed settings.
enum class SegmentPause {
  kNone,
  kComma,  // PAUSAVIRG: ',' or '-' before a blank
  kColon,  // PAUSADOISPONTOS: '(' ')' ':' ';'
  kPoint,  // PAUSAPONTO: '.' before a blank
};

struct TextSegment {
  SegmentKind kind = SegmentKind::kWords;
  // What is said: the run of words or digits, the spelled text, or the one
  // character of a sign or punctuation. Empty for a zero, minus, tab, click.
  std::string text;
  SegmentPause pause = SegmentPause::kNone;  // after kPunctuation

  bool operator==(const TextSegment&) const = default;
};

// The pieces of a Windows-1252 text in the order they are said; none for a
// text of blanks and control characters only. The text is read with a blank
// after it, so a last run of words ends on that blank and a last '.' or ','
// has its pause.
std::vector<TextSegment> SegmentText(std::string_view ansi_text);

}  // namespace morventa
