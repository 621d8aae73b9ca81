#include "speech/text_segments.h"

#include "base/text_rules.h"

namespace morventa {
namespace {

// Letters and the bytes above 127 make words; the space joins them into runs.
bool IsWordChar(unsigned char c) { return c == ' ' || IsTextLetter(c); }

// Longer digit runs are codes and telephone numbers: they are spelled.
constexpr size_t kMaxNumberDigits = 6;
// A sign said this many times in a row is not said again until another
// sign comes: a line of "=====" is a few sounds and then clicks.
constexpr int kSaidRepeats = 4;

TextSegment Piece(SegmentKind kind, std::string text = {},
                  SegmentPause pause = SegmentPause::kNone) {
  return TextSegment{kind, std::move(text), pause};
}

// The pause after a punctuation character: '.', ',' and '-' pause only
// before a blank, so that "3.5" or "a,b" run on.
SegmentPause PauseAfter(unsigned char c, bool blank_follows) {
  switch (c) {
    case '(': case ')': case ':': case ';':
      return SegmentPause::kColon;
    case '.':
      return blank_follows ? SegmentPause::kPoint : SegmentPause::kNone;
    case ',': case '-':
      return blank_follows ? SegmentPause::kComma : SegmentPause::kNone;
    default:
      return SegmentPause::kNone;
  }
}

}  // namespace

std::vector<TextSegment> SegmentText(std::string_view ansi_text) {
  std::vector<TextSegment> segments;
  // Blanks and line ends say nothing; a tab or a form feed alone still has
  // its sound.
  if (ansi_text.find_first_not_of(" \r\n") == std::string_view::npos) return segments;
  std::string text(ansi_text);
  text += ' ';
  // Repeats are counted over signs only: words and numbers between two
  // dots do not make the second one new.
  unsigned char previous_sign = ' ';
  int repeats = 0;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '0') {
      segments.push_back(Piece(SegmentKind::kZero));
      ++i;
      continue;
    }
    if (IsDigit(c)) {
      size_t end = i;
      bool hyphen = false;
      while (end < text.size() && (IsDigit(text[end]) || text[end] == '-')) {
        hyphen |= text[end] == '-';
        ++end;
      }
      std::string run = text.substr(i, end - i);
      const bool spelled = hyphen || run.size() > kMaxNumberDigits;
      segments.push_back(Piece(spelled ? SegmentKind::kSpelled : SegmentKind::kNumber, std::move(run)));
      i = end;
      continue;
    }
    if (IsWordChar(c)) {
      size_t end = i;
      while (end < text.size() && IsWordChar(static_cast<unsigned char>(text[end]))) ++end;
      const std::string_view run = std::string_view(text).substr(i, end - i);
      // The run carries the blanks around it; "www" alone is spelled.
      if (UpperText(TrimView(run)) == "WWW") {
        segments.push_back(Piece(SegmentKind::kSpelled, std::string(TrimView(run))));
      } else {
        segments.push_back(Piece(SegmentKind::kWords, std::string(run)));
      }
      i = end;
      // A hyphenated word is two words with nothing between them.
      if (i + 1 < text.size() && text[i] == '-' && IsTextLetter(static_cast<unsigned char>(text[i + 1])))
        ++i;
      continue;
    }

    // Punctuation, symbols and control characters.
    bool click = false;
    if (c == previous_sign) {
      click = ++repeats >= kSaidRepeats;
    } else {
      repeats = 0;
      previous_sign = c;
    }
    if (click) segments.push_back(Piece(SegmentKind::kClick));
    const std::string_view rest = std::string_view(text).substr(i);
    const bool blank_follows = rest.size() > 1 && rest[1] == ' ';
    ++i;
    if (c == '-') {
      // The blank added at the end stands for whatever follows the text.
      const unsigned char next = rest.size() < 3 ? ' ' : static_cast<unsigned char>(rest[1]);
      if (next == ' ' || next == '-') {
        segments.push_back(Piece(SegmentKind::kPunctuation, "-", PauseAfter(c, blank_follows)));
      } else if (IsDigit(next)) {
        segments.push_back(Piece(SegmentKind::kMinus));
      } else {
        segments.push_back(Piece(SegmentKind::kSign, "-"));
      }
      continue;
    }
    if (rest.starts_with("://")) {
      // In addresses the colon is spelled, without a pause.
      segments.push_back(Piece(SegmentKind::kSpelled, ":"));
      continue;
    }
    if (click) continue;
    switch (c) {
      case '(': case ')': case ',': case '.': case ':': case ';':
        segments.push_back(
            Piece(SegmentKind::kPunctuation, std::string(1, static_cast<char>(c)), PauseAfter(c, blank_follows)));
        break;
      case '\t':
        segments.push_back(Piece(SegmentKind::kTab));
        break;
      case '\r': case '\n':
        break;  // line ends say nothing
      default:
        segments.push_back(Piece(SegmentKind::kSign, std::string(1, static_cast<char>(c))));
        break;
    }
  }
  return segments;
}

}  // namespace morventa
