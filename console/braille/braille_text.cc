#include "console/braille/braille_text.h"

#include <algorithm>

namespace morventa {
namespace {

// The Portuguese Braille alphabet by dots, in Windows-1252.
constexpr unsigned char kCellTable[64] = {
    ' ',  'a',  ',',  'b',  '\'', 'k',  ';',  'l',  '^',  'c',  'i',  'f',  0xED, 'm',  's',  'p',
    '~',  'e',  ':',  'h',  '*',  'o',  '!',  'r',  0xAC, 'd',  'j',  'g',  0xE3, 'n',  't',  'q',
    0xFD, 0xE2, '?',  0xEA, '-',  'u',  '"',  'v',  '{',  0xEE, 0xF5, 0xE0, 0xF3, 'x',  0xE8, 0xE7,
    '$',  0xFB, 0xFF, 0xFC, '}',  'z',  '=',  0xE1, '_',  0xF4, 'w',  0xEF, '#',  'y',  0xFA, 0xE9,
};

// Braille text byte -> Braille ASCII character; 0 has no cell.
constexpr unsigned char kCharTable[256] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2E,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x20, 0x36, 0x38, 0x23, 0x3B, 0x25, 0x26, 0x27, 0x3C, 0x3E, 0x39, 0x36, 0x31, 0x2D, 0x27, 0x34,
    0x6A, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x33, 0x32, 0x7B, 0x37, 0x6F, 0x35,
    0x3A, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x28, 0x2C, 0x29, 0x60, 0x5F,
    0x2C, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x2E, 0x5F, 0x30, 0x22, 0x7F,
    0x40, 0x5C, 0x3D, 0x2A, 0x3E, 0x24, 0x86, 0x26, 0x3C, 0x89, 0x21, 0x7D, 0x8C, 0x25, 0x8E, 0x8F,
    0x90, 0x38, 0x38, 0x3F, 0x5B, 0x27, 0x96, 0x3A, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,
    0x28, 0x36, 0x2B, 0x29, 0xA4, 0xA5, 0x5F, 0xA7, 0x20, 0xA9, 0x61, 0x38, 0x5E, 0xAD, 0xAE, 0xAF,
    0x30, 0xB1, 0x62, 0x63, 0x39, 0xB5, 0xB6, 0xB7, 0xB8, 0x61, 0x4F, 0x38, 0xBC, 0xBD, 0xBE, 0x35,
    0x24, 0x28, 0x2A, 0x33, 0x3E, 0x2A, 0x3E, 0x26, 0x21, 0x3D, 0x3C, 0x24, 0x2F, 0x27, 0x25, 0x5D,
    0xD0, 0x7D, 0x2B, 0x3F, 0x5B, 0x5B, 0xD6, 0x38, 0xD8, 0x29, 0x29, 0x3A, 0x5C, 0xDD, 0xDE, 0xDF,
    0x24, 0x28, 0x2A, 0x3E, 0x3E, 0x2A, 0x3E, 0x26, 0x21, 0x3D, 0x3C, 0x24, 0x2F, 0x2F, 0x25, 0x7D,
    0xF0, 0x7D, 0x2B, 0x2B, 0x3F, 0x5B, 0x5B, 0x34, 0xF8, 0x29, 0x29, 0x3A, 0x5C, 0x2C, 0xFE, 0x34,
};

// Dots of the Braille ASCII characters 32 to 95 (the North American Braille
// Computer Code), dot n as bit n - 1.
constexpr uint8_t Dots(std::string_view numbers) {
  uint8_t bits = 0;
  for (char n : numbers) bits |= static_cast<uint8_t>(1u << (n - '1'));
  return bits;
}
constexpr uint8_t kAsciiDots[64] = {
    Dots(""),     Dots("2346"),  Dots("5"),     Dots("3456"),  Dots("1246"),  Dots("146"),  Dots("12346"),
    Dots("3"),    Dots("12356"), Dots("23456"), Dots("16"),    Dots("346"),   Dots("6"),    Dots("36"),
    Dots("46"),   Dots("34"),    Dots("356"),   Dots("2"),     Dots("23"),    Dots("25"),   Dots("256"),
    Dots("26"),   Dots("235"),   Dots("2356"),  Dots("236"),   Dots("35"),    Dots("156"),  Dots("56"),
    Dots("126"),  Dots("123456"), Dots("345"),  Dots("1456"),  Dots("4"),     Dots("1"),    Dots("12"),
    Dots("14"),   Dots("145"),   Dots("15"),    Dots("124"),   Dots("1245"),  Dots("125"),  Dots("24"),
    Dots("245"),  Dots("13"),    Dots("123"),   Dots("134"),   Dots("1345"),  Dots("135"),  Dots("1234"),
    Dots("12345"), Dots("1235"), Dots("234"),   Dots("2345"),  Dots("136"),   Dots("1236"), Dots("2456"),
    Dots("1346"), Dots("13456"), Dots("1356"),  Dots("246"),   Dots("1256"),  Dots("12456"), Dots("45"),
    Dots("456"),
};

bool IsSmall(unsigned char c) { return (c >= 'a' && c <= 'z') || c >= 224; }
bool IsCapital(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 192 && c <= 222 && c != 215); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
char SmallForm(unsigned char c) { return static_cast<char>(c + 32); }
// 1 to 9 as a to i, 0 as j: the digits of a number after its sign.
char UpperDigit(unsigned char d) { return d == '0' ? 'j' : static_cast<char>('a' + d - '1'); }
// The digits written in the lower half of the cell (ordinals, indexes).
char LowerDigit(unsigned char d) {
  static constexpr char kLower[] = {'}', ',', ';', ':', '/', '?', '!', '=', '"', '*'};
  return kLower[d - '0'];
}

struct Output {
  unsigned char input;
  const char* bytes;  // as written into the Braille text
};

// A sign written after a backquote: the mathematical and special signs.
constexpr Output kBackquoteSigns[] = {
    {'"', "\xFC\xFC"}, {'%', "_}}"}, {'\'', "\xFC"}, {'(', "\xEA"}, {')', "\xE3"},  {'*', "\xD7"},
    {'X', "\xD7"},     {'x', "\xD7"}, {'+', "+"},    {'-', "-"},    {'.', "."},     {'/', "\xF7"},
    {':', "\xF7"},     {'=', "="},    {'E', "\x80" "e"}, {'e', "\x80" "e"}, {'O', "\xB0"}, {'o', "\xB0"},
    {'[', "\xE1"},     {']', "\xFA"}, {'^', "\xE5"}, {'_', "~\xF7"}, {0xF7, "~\xF7"}, {'{', "~l"},
    {'}', "_,"},
};

// Signs of ordinary text with cells of their own; what is not here is
// copied as it is.
constexpr Output kTextSigns[] = {
    {'#', "#"},         {'%', "_}"},          {'(', "(."},     {')', "\\)"},     {'*', "*"},
    {'/', "\\,"},       {'?', "?"},           {'[', "[."},     {'\\', "~."},     {']', "\\]"},
    {'_', "_"},         {0xDF, "\xAC" "b"},   {0xE6, "ae"},    {0x80, "\x80" "e"}, {0x85, "..."},
    {0x89, "_}}"},      {0x91, "$\""},        {0x92, "$\""},   {0x95, "\xF5o"},  {0x96, "--"},
    {0xAD, "--"},       {0x97, "--"},         {0x9C, "oe"},    {0xA7, "ss"},     {0xAB, "\\\""},
    {0xBB, "\\\""},     {0xB2, "\xE5#b"},     {0xB3, "\xE5#c"}, {0xB9, "\xE5#a"}, {0xBC, "#,d"},
    {0xBD, "#,b"},      {0xBE, "#:d"},
};

const char* Find(const Output* table, size_t size, unsigned char c) {
  for (size_t i = 0; i < size; ++i) {
    if (table[i].input == c) return table[i].bytes;
  }
  return nullptr;
}

// An ordinal's ending after its digits, with what it is written as.
struct Ordinal {
  const char* ending;
  const char* written;
};
constexpr Ordinal kOrdinals[] = {
    {"as.", "as"}, {"os.", "os"}, {"a.", "a"}, {"o.", "o"}, {"\xAA", "a"}, {"\xBA", "o"},
};

class RowTranslator {
 public:
  explicit RowTranslator(std::string_view row) : s_(row) {}

  std::string Run() {
    while (i_ < s_.size()) Step();
    return out_;
  }

 private:
  unsigned char At(size_t i) const { return i < s_.size() ? static_cast<unsigned char>(s_[i]) : 0; }

  size_t DigitsFrom(size_t i) const {
    size_t end = i;
    while (IsDigit(At(end))) ++end;
    return end;
  }

  void Step() {
    const unsigned char c = At(i_);
    if (IsSmall(c)) {
      while (i_ < s_.size() && (IsSmall(At(i_)) || At(i_) == '-')) out_ += s_[i_++];
    } else if (IsCapital(c)) {
      Capitals();
    } else if (IsDigit(c)) {
      Number();
    } else if (c == '`' && IsDigit(At(i_ + 1))) {
      Index();
    } else if (const char* sign = c == '`' ? Find(kBackquoteSigns, std::size(kBackquoteSigns), At(i_ + 1))
                                           : nullptr) {
      out_ += sign;
      i_ += 2;
    } else if ((c == '(' || c == '[') && IsDigit(At(i_ + 1)) && ClosesAfterDigit(c == '(' ? ')' : ']')) {
      out_ += static_cast<char>(c == '(' ? 0xEA : 0xE1);
      ++i_;
    } else if ((c == ')' || c == ']') && i_ > 0 && IsDigit(At(i_ - 1)) && !in_text_bracket_) {
      out_ += static_cast<char>(c == ')' ? 0xE3 : 0xFA);
      ++i_;
    } else if (c == '.') {
      out_ += '.';
      ++i_;
    } else if (c == '"' || c == 0x93 || c == 0x94) {
      out_ += '"';
      ++i_;
    } else {
      if (const char* text_sign = Find(kTextSigns, std::size(kTextSigns), c)) {
        out_ += text_sign;
      } else {
        out_ += static_cast<char>(c);
      }
      if (c == '(') in_text_bracket_ = true;
      if (c == ')') in_text_bracket_ = false;
      ++i_;
    }
  }

  void Capitals() {
    if (!IsCapital(At(i_ + 1))) {
      out_ += '{';
      out_ += SmallForm(At(i_++));
      return;
    }
    out_ += "{{";
    while (IsCapital(At(i_))) out_ += SmallForm(At(i_++));
    if (i_ < s_.size() && IsSmall(At(i_))) out_ += '~';
  }

  void Number() {
    out_ += '#';
    const size_t digits_end = DigitsFrom(i_);
    for (const Ordinal& ordinal : kOrdinals) {
      if (s_.substr(digits_end).starts_with(ordinal.ending)) {
        while (i_ < digits_end) out_ += LowerDigit(At(i_++));
        out_ += ordinal.written;
        i_ += std::string_view(ordinal.ending).size();
        return;
      }
    }
    for (;;) {
      const unsigned char c = At(i_);
      if (IsDigit(c)) {
        out_ += UpperDigit(c);
      } else if (c == ',' || c == '$') {
        out_ += static_cast<char>(c);
      } else if (c == '.') {
        out_ += '.';
        // A decimal point between short groups of digits starts the digits
        // again; between groups of three it separates thousands.
        size_t before = 0;
        while (before < i_ && IsDigit(At(i_ - 1 - before))) ++before;
        const size_t after = DigitsFrom(i_ + 1) - (i_ + 1);
        if (before > 0 && after > 0 && before < 3 && after < 3) out_ += '#';
      } else {
        break;
      }
      ++i_;
    }
    // A letter read as a digit after the number is marked as a letter.
    if (At(i_) >= 'a' && At(i_) <= 'j') out_ += '~';
  }

  void Index() {
    ++i_;
    out_ += '#';
    while (IsDigit(At(i_))) out_ += LowerDigit(At(i_++));
    if (At(i_) == '/') {
      ++i_;
      while (IsDigit(At(i_))) out_ += s_[i_++];
    }
  }

  bool ClosesAfterDigit(char closing) const {
    for (size_t j = i_ + 2; j < s_.size(); ++j) {
      if (s_[j] == closing && IsDigit(At(j - 1))) return true;
    }
    return false;
  }

  std::string_view s_;
  size_t i_ = 0;
  std::string out_;
  bool in_text_bracket_ = false;
};

}  // namespace

uint8_t CellTableChar(int dots) { return kCellTable[dots & 63]; }

uint8_t DisplayKeyChar(int dots) {
  dots &= 63;
  if (dots == 4) return '.';
  if (dots == 49) return '@';
  return kCellTable[dots];
}

std::string TranslateRowToBraille(std::string_view ansi_row) { return RowTranslator(ansi_row).Run(); }

uint8_t BrailleAsciiChar(uint8_t braille_text_byte) { return kCharTable[braille_text_byte]; }

uint8_t BrailleAsciiDots(uint8_t braille_ascii) {
  if (braille_ascii < 32 || braille_ascii >= 128) return 0;
  if (braille_ascii == 127) return 63;
  if (braille_ascii >= 96) braille_ascii -= 32;
  return kAsciiDots[braille_ascii - 32];
}

std::vector<uint8_t> RowCells(std::string_view ansi_row, int cell_count) {
  std::vector<uint8_t> cells;
  if (cell_count <= 0) return cells;
  const std::string text = TranslateRowToBraille(ansi_row);
  cells.reserve(cell_count);
  for (size_t i = 0; i < static_cast<size_t>(cell_count); ++i) {
    const uint8_t braille = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
    cells.push_back(BrailleAsciiDots(BrailleAsciiChar(braille)));
  }
  return cells;
}

}  // namespace morventa
