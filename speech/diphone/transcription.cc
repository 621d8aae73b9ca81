#include "speech/diphone/transcription.h"

#include <algorithm>
#include <array>

#include "base/text_rules.h"

namespace morventa {
namespace {

// Bytes from 128 up, as Windows-1252 has them. A replacement that is the
// byte itself is spelled, so the sign is named by its own sound file
// (aspas, reticências, travessão, euro); the letters of 128-159 are said as
// Portuguese says them (Š as "ch", Ž as "j", Œ as "oe"). Empty: no entry.
std::array<std::string_view, 256> MakeCharacterMap() {
  std::array<std::string_view, 256> map{};
  struct Entry {
    std::string_view replacement;
    std::initializer_list<int> codes;
  };
  static const Entry kEntries[] = {
      {"ss", {199, 231}},
      {"a'", {193, 225}},
      {"a`", {192, 224}},
      {"a^", {194, 226}},
      {"a~", {195, 196, 227, 228}},
      {"a", {197, 229}},
      {"ae", {198, 230}},
      {"e'", {201, 233}},
      {"e`", {200, 232}},
      {"e^", {202, 234}},
      {"e\"", {203, 235}},
      {"i'", {205, 237}},
      {"i`", {204, 236}},
      {"i^", {206, 238}},
      {"i\"", {207, 239}},
      {"o'", {211, 243}},
      {"o`", {210, 214, 242, 246}},
      {"o^", {212, 244}},
      {"o~", {213, 245}},
      {"u'", {218, 250}},
      {"u`", {217, 249}},
      {"u^", {219, 251}},
      {"u", {220, 252}},
      {"nh", {209, 241}},
      {"x", {215, 247}},
      {"0", {216, 248}},
      {"?", {191}},
      // Windows-1252 128-175.
      {"\x80", {128}},  // €
      {"\x82", {130}},  // ‚
      {"\x83", {131}},  // ƒ
      {"\x84", {132}},  // „
      {"\x85", {133}},  // …
      {"\x86", {134}},  // †
      {"\x87", {135}},  // ‡
      {"\x88", {136}},  // ˆ
      {"\x89", {137}},  // ‰
      {"sh", {138, 154}},  // Š š
      {"\x8B", {139}},  // ‹
      {"oe", {140, 156}},  // Œ œ
      {"j", {142, 158}},   // Ž ž
      {"\x91", {145}},  // ‘
      {"\x92", {146}},  // ’ (between letters it is the apostrophe: PrepareText)
      {"\x93", {147}},  // “
      {"\x94", {148}},  // ”
      {"\x95", {149}},  // •
      {"\x96", {150}},  // –
      {"\x97", {151}},  // —
      {"\x98", {152}},  // ˜
      {"\x99", {153}},  // ™
      {"\x9B", {155}},  // ›
      {"i", {159}},      // Ÿ
      {" ", {160}},      // the no-break space parts words as a blank does
      {"!", {161}},      // ¡ as ¿ is said: the sign it stands before
      {"\xA2", {162}},  // ¢
      {"\xA3", {163}},  // £
      {"\xA4", {164}},  // ¤
      {"\xA5", {165}},  // ¥
      {"\xA6", {166}},  // ¦
      {"\xA7", {167}},  // §
      {"\xA8", {168}},  // ¨
      {"\xA9", {169}},  // ©
      {"\xAA", {170}},  // ª
      {"\xAB", {171}},  // «
      {"\xAC", {172}},  // ¬
      {"\xAE", {174}},  // ®
      {"\xAF", {175}},  // ¯
      {"\xBA", {187}},
  };
  for (const Entry& e : kEntries) {
    for (int code : e.codes) map[static_cast<size_t>(code)] = e.replacement;
  }
  return map;
}

const std::array<std::string_view, 256>& CharacterMap() {
  static const auto map = MakeCharacterMap();
  return map;
}

bool IsVowel(unsigned char c) {
  switch (c) {
    case 'A': case 'E': case 'I': case 'O': case 'U':
    case 'a': case 'e': case 'i': case 'o': case 'u':
      return true;
    default:
      return false;
  }
}
bool IsConsonant(unsigned char c) { return IsAsciiLetter(c) && !IsVowel(c); }
bool IsAccentMark(unsigned char c) {
  return c == '"' || c == '\'' || c == '^' || c == '`' || c == '~';
}
bool IsWordChar(unsigned char c) { return IsAsciiLetter(c) || IsAccentMark(c); }
bool IsPunctuation(unsigned char c) {
  return c == ' ' || c == '!' || c == ',' || c == '.' || c == ':' || c == ';' || c == '?';
}
unsigned char At(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

constexpr unsigned char kSoftHyphen = 173;
constexpr unsigned char kRightQuote = 146;

std::string PrepareText(std::string_view text) {
  const auto& map = CharacterMap();
  std::string out;
  out.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = At(text, i);
    const bool beside_letter =
        (i > 0 && IsAsciiLetter(At(text, i - 1))) || (i + 1 < text.size() && IsAsciiLetter(At(text, i + 1)));
    if (c == 'W' || c == 'w') {
      out += beside_letter ? 'u' : static_cast<char>(c);
    } else if (c == 'Y' || c == 'y') {
      out += beside_letter ? 'i' : static_cast<char>(c);
    } else if (c == kSoftHyphen) {
      // where a word may be broken: nothing to say, and the word goes on
    } else if (c == kRightQuote && i > 0 && i + 1 < text.size() && IsTextLetter(At(text, i - 1)) &&
               IsTextLetter(At(text, i + 1))) {
      // the typographic apostrophe (d’água, it’s): as the plain one
      if (text[i - 1] != 'd' && text[i - 1] != 'D') out += '\'';
    } else if (c == '\'' && i > 0 && (text[i - 1] == 'd' || text[i - 1] == 'D')) {
      // d'água: the apostrophe is not a sound
    } else if (c < 32 || (c >= 128 && map[c].empty())) {
      // Spelled later as the NUL, whose sound file stands for "some character".
      out += ' ';
      out += '\0';
      out += ' ';
    } else if (c >= 128) {
      out += map[c];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

struct Word {
  std::string text;
};

bool TakeWord(std::string_view text, size_t& pos, Word& word) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos >= text.size()) return false;
  word = Word{};
  const unsigned char first = SimpleLower(At(text, pos));
  if (!IsAsciiLetter(first)) {
    word.text = static_cast<char>(first);
    ++pos;
    return true;
  }
  for (; pos < text.size() && IsWordChar(At(text, pos)); ++pos) {
    if (word.text.size() >= kTranscriptionWordLimit) continue;  // cut, never overrun
    word.text += static_cast<char>(SimpleLower(At(text, pos)));
  }
  return true;
}

// Words of one vowel that lean on their neighbour and carry no stress.
bool IsClitic(std::string_view w) {
  static constexpr std::string_view kClitics[] = {
      "a",   "o",   "e",   "as",  "os",  "de",  "da",  "do",  "das", "dos", "em",  "no",
      "na",  "nos", "nas", "num", "um",  "uns", "se",  "me",  "te",  "lhe", "lhes", "vos",
      "com", "sem", "por", "per", "que", "mas", "nem", "pra", "pro", "pras", "pros"};
  return std::find(std::begin(kClitics), std::end(kClitics), w) != std::end(kClitics);
}

// Upper-cases the stressed vowel of a word without written accent: the
// vowel before the last syllable for words ending in a, e, o (with s or m),
// the last one otherwise; the u of gu and qu is not a vowel.
//
// Three things the scan must not take for a vowel of its own before an i or
// u: the diaeresis of the exception table (tranqu"ilo, pingu"im: the u" is a
// glide and the i after it bears the stress), the first i or u of a doubled
// one (xiita, xiismo: two syllables, the second stressed) and, before a
// final e or i, the silent u of que and gue (parque, segue).
//
// It reads the word as the exception table left it. An acute, circumflex or
// grave accent leaves the stress to the rules of the accented vowel; a tilde
// alone (mãe, irmãos, muito written mu~ito) has its vowel upper-cased here,
// so that a tilde after an acute or circumflex (órfão, bênção) is unstressed.
// A word of one vowel is stressed unless it leans on its neighbour (de, com,
// por, nos, que): a content word of one syllable (mar, luz, bem, fim) is not
// shortened as the voice shortens unstressed units.
void MarkStress(Word& word) {
  std::string& w = word.text;
  size_t tilde = std::string::npos;
  int vowels = 0;
  for (size_t i = 0; i < w.size(); ++i) {
    const unsigned char c = At(w, i);
    if (IsVowel(c)) ++vowels;
    if (i == 0 || c == '"' || !IsAccentMark(c)) continue;
    if (c != '~') return;
    tilde = i;
  }
  if (tilde != std::string::npos) {
    if (IsVowel(At(w, tilde - 1))) w[tilde - 1] = static_cast<char>(SimpleUpper(At(w, tilde - 1)));
    return;
  }
  if (vowels == 0 || (vowels == 1 && w.back() != 'l' && IsClitic(w))) return;
  if (vowels == 1) {
    for (size_t i = 0; i < w.size(); ++i) {
      if (IsVowel(At(w, i))) w[i] = static_cast<char>(SimpleUpper(At(w, i)));
    }
    return;
  }

  auto is = [](unsigned char c, std::string_view set) { return set.find(static_cast<char>(c)) != std::string_view::npos; };
  auto after_g_or_q = [&](size_t p) { return p >= 2 && is(SimpleLower(At(w, p - 2)), "gq"); };
  int state = 0;
  for (size_t p = w.size(); p >= 1; --p) {
    const unsigned char c = SimpleLower(At(w, p - 1));
    int next = state;
    switch (state) {
      case 0:
        if (is(c, "aeo")) next = 5;
        else if (is(c, "iu")) next = 3;
        else if (is(c, "lnrxz")) next = 1;
        else if (c == 'm') next = 2;
        else if (c == 's') next = 4;
        break;
      case 1:
        if (IsVowel(c)) next = 6;
        break;
      case 2:
        // a final -im or -um is stressed even after a vowel (ruim, amendoim)
        if (is(c, "ae")) next = 5;
        else if (is(c, "iou")) next = 6;
        break;
      case 3:
      case 8: {
        const unsigned char after = SimpleLower(At(w, p));  // the i or u just read
        if (IsConsonant(c) || c == '"' || (c == 'u' && after_g_or_q(p)) ||
            (is(c, "iu") && c == after)) {
          next = 7;
        } else {
          next = 6;
        }
        break;
      }
      case 4:
        if (is(c, "aeo")) next = 5;
        else if (is(c, "iu")) next = 3;
        break;
      case 5:
        if (is(c, "aeo")) next = 6;
        else if (c == 'u' && after_g_or_q(p) && is(SimpleLower(At(w, p)), "ei")) next = 5;
        else if (is(c, "iu")) next = 8;
        break;
    }
    if (next == 6 || next == 7) {
      const size_t mark = next == 6 ? p - 1 : p;
      w[mark] = static_cast<char>(SimpleUpper(At(w, mark)));
      return;
    }
    state = next;
  }
  // The i or u read last opens the word and no vowel came before it to take
  // the stress from it (ilha, uso, item).
  if ((state == 3 || state == 8) && !w.empty()) w[0] = static_cast<char>(SimpleUpper(At(w, 0)));
}

bool Spellable(std::string_view w) {
  if (w.empty() || w[0] == '\0') return true;
  for (const char c : w) {
    if (!IsConsonant(static_cast<unsigned char>(c)) && !IsPunctuation(static_cast<unsigned char>(c)))
      return false;
  }
  return true;
}

void SpellWord(std::string_view w, std::string& out) {
  for (const char c : w) {
    out += "[ /_";
    out += c;
    out += ']';
  }
}

void UpperFirstVowel(std::string& output) {
  for (char& c : output) {
    if (c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u') {
      c = static_cast<char>(c - 32);
      return;
    }
  }
}

void ApplyDiphoneRules(const RuleSet& rules, std::string_view w, std::string& out) {
  out += '[';
  size_t q = 0;
  while (q < w.size()) {
    const unsigned char letter = At(w, q);
    std::string output = " /_";
    output += static_cast<char>(SimpleUpper(letter));
    size_t advance = 1;
    if (const LetterRule* rule = rules.FindRule(w, q)) {
      output = rule->output;
      advance = rule->center.size();
    }
    if (letter >= 'A' && letter <= 'Z' && IsVowel(letter)) UpperFirstVowel(output);
    out += output;
    q += advance;
    if (q < w.size()) out += '/';
  }
  out += ']';
}

}  // namespace

std::string Transcriber::TranscribeText(std::string_view text) const {
  const std::string prepared = PrepareText(text);
  std::string out;
  size_t pos = 0;
  Word word;
  while (TakeWord(prepared, pos, word)) {
    word.text = exceptions_.LookupException(word.text);
    if (word.text.size() > kTranscriptionWordLimit) word.text.resize(kTranscriptionWordLimit);
    MarkStress(word);
    if (Spellable(word.text)) {
      SpellWord(word.text, out);
    } else {
      ApplyDiphoneRules(rules_, word.text, out);
    }
  }
  return out;
}

}  // namespace morventa
