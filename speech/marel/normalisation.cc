#include "speech/marel/normalisation.h"

#include <array>
#include <fstream>

#include "base/file_descriptor.h"
#include "base/text_encoding.h"
#include "base/text_rules.h"
#include "speech/recorded_speech.h"

namespace morventa {
namespace {

// The Marel voice writes its number words with accents, unlike the
// recorded voice whose words are file names: the letters-to-phonemes rules
// read the accent as the stress.
constexpr NumberWordTables kMarelNumberWords = {
    {"zero", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove"},
    {"dez", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete", "dezoito",
     "dezenove"},
    {"", "", "vinte", "trinta", "quarenta", "cinqüenta", "sessenta", "setenta", "oitenta",
     "noventa"},
    {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos", "seiscentos",
     "setecentos", "oitocentos", "novecentos"}};

// Masculine ordinal words by digit (UTF-8); index 0 is never spoken.
constexpr std::array<const char*, 10> kOrdinalUnits = {
    "", "primeiro", "segundo", "terceiro", "quarto", "quinto", "sexto", "sétimo", "oitavo", "nono"};
constexpr std::array<const char*, 10> kOrdinalTens = {
    "",          "décimo",      "vigésimo",   "trigésimo",   "quadragésimo",
    "quinquagésimo", "sexagésimo", "septuagésimo", "octagésimo", "nonagésimo"};
constexpr std::array<const char*, 10> kOrdinalHundreds = {
    "",              "centésimo",      "ducentésimo",    "tricentésimo",  "quadrigentésimo",
    "quingentésimo", "seiscentésimo", "septigentésimo", "octigentésimo", "nongentésimo"};

// The value from which a number stops taking digits: 16 digits at most form
// one number, so a run of digits without end is read in pieces.
constexpr int64_t kDigitLimit = 1'000'000'000'000'000;

// Ordinals from this value on are read as cardinals (no one says the
// ordinal of 2000).
constexpr int64_t kFirstCardinalOrdinal = 2000;

using CharSet = std::array<bool, 256>;

CharSet SetOf(std::string_view ansi_members) {
  CharSet set{};
  for (char c : ansi_members) set[static_cast<unsigned char>(c)] = true;
  return set;
}

const CharSet& LetterSet() {
  static const CharSet set = SetOf(Ansi(
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
      "ÀÁÂÃÇÉÊÌÍÑÓÔÕÙÚÜàáâãçéêìíñóôõùúü"));
  return set;
}

const CharSet& ConsonantSet() {
  static const CharSet set = SetOf(Ansi("BCDFGHJKLMNPQRSTVWXYZbcdfghjklmnpqrstvwxyzÇÑçñ"));
  return set;
}

// The names of the characters by code (UTF-8 in the rows, Windows-1252 once
// built).
std::array<std::string, 256> BuildCharNames() {
  std::array<const char*, 256> utf8{};
  const auto fill = [&utf8](unsigned first, std::initializer_list<const char*> names) {
    for (const char* name : names) utf8[first++] = name;
  };
  fill(32, {"espaço", "exclamação", "aspas", "sustenido", "cifrão", "porcento", "é comercial",
            "apóstrofo", "abre parênteses", "fecha parênteses", "asterisco", "mais", "vírgula",
            "traço", "ponto", "barra"});
  // The digits carry the open vowels the letters-to-phonemes rules would not
  // give them on their own.
  fill(48, {"zéro", "um", "dois", "três", "quatro", "cinco", "seis", "séte", "oito", "nóve"});
  fill(58, {"dois pontos", "ponto e vírgula", "menor que", "igual", "maior que", "interrogação",
            "arrôba"});
  // "c" and "d" begin with a blank, as the Part writes them.
  const std::initializer_list<const char*> letters = {
      "a",   "bê",  " sê", " dê", "é",   "éfe", "jê",    "agá",    "i",      "jóta",
      "cá",  "éle", "ême", "êne", "ó",   "pê",  "quê",   "érre",   "ésse",   "tê",
      "u",   "vê",  "dábliu", "xis", "ípsilon", "zê"};
  fill('A', letters);
  fill('a', letters);
  fill(91, {"abre colchete", "raiz", "fecha colchete", "circunflexo", "sublinhado", "crase"});
  fill(123, {"abre chave", "barra vertical", "fecha chave", "til"});
  // Mended: the Part leaves the euro sign without a name, so a price in
  // euros lost its currency; a Portuguese reader says "euro".
  utf8[128] = "euro";
  fill(161, {"exclamação reversa", "centavos de dólar", "libras", "símbolo de moeda", "iene",
             "barra interrompida", "parágrafo", "trema", "copyright", "ordinal feminino",
             "Aspas esquerdas", "negação", "hífen", "Marca registrada", "mácron", "grau",
             "mais ou menos", "elevado ao quadrado", "elevado ao cubo", "acento agudo", "mi", "pi",
             "ponto no meio", "cedilha", "expoente um", "ordinal masculino", "aspas direitas",
             "um quarto", "um meio", "três quartos", "interrogação reversa"});
  fill(192, {"A grave", "A agudo", "A circunflexo", "A com til", "A com trema", "A bola", "A É",
             "Cê cedilha", "É grave", "É agudo", "É circunflexo", "É com trema", "I grave",
             "I agudo", "I circunflexo", "I com trema", "Dê cortado", "N com til", "Ó grave",
             "Ó agudo", "Ó circunflexo", "Ó com til", "Ó tremado", "vezes", "Ó cortado",
             "U grave", "U agudo", "U circunflexo", "U com trema"});
  std::array<std::string, 256> names;
  for (unsigned code = 0; code < 256; ++code) {
    if (utf8[code] != nullptr) names[code] = Ansi(utf8[code]);
  }
  // The lower-case letters of the upper half take their capitals' names.
  for (unsigned code = 224; code < 256; ++code) names[code] = names[code - 32];
  // Mended: by that rule the division sign (247) would take the name of the
  // multiplication sign (215) and say "vezes".
  names[247] = Ansi("dividido por");
  return names;
}

const std::string& NameOf(unsigned char c) {
  static const std::array<std::string, 256> names = BuildCharNames();
  return names[c];
}

// Builds the Windows-1252 words of a UTF-8 table once.
std::array<std::string, 10> AnsiWords(const std::array<const char*, 10>& utf8) {
  std::array<std::string, 10> words;
  for (size_t i = 0; i < utf8.size(); ++i) words[i] = Ansi(utf8[i]);
  return words;
}

unsigned char At(std::string_view text, size_t i) {
  return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

bool IsKeptPunctuation(unsigned char c) {
  switch (c) {
    case ' ': case '!': case '(': case ')': case ',': case '.': case ':': case ';': case '?':
      return true;
    default:
      return false;
  }
}

constexpr unsigned char kMasculineSign = 186;  // º
constexpr unsigned char kFeminineSign = 170;   // ª
constexpr unsigned char kDegreeSign = 176;     // °, often typed for º in "n°"
constexpr unsigned char kEllipsis = 133;       // …
constexpr unsigned char kEnDash = 150;         // –
constexpr unsigned char kEmDash = 151;         // —

// Whether a period at text[i] closes the word before it rather than sitting
// inside a token ("arquivo.txt", "www.exemplo.com.br") or starting an
// ellipsis: what follows is the end, a blank, a line end or a sign.
bool PeriodClosesWord(std::string_view text, size_t i) {
  const unsigned char next = At(text, i + 1);
  return i + 1 >= text.size() || (!IsMarelLetter(next) && !IsDigit(next) && next != '.');
}

// Whether nothing but blanks and line ends follows position i.
bool OnlyBlanksFrom(std::string_view text, size_t i) {
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) > 32) return false;
  }
  return true;
}

// LetterRun: adds the words of the run of letters that starts at text[i]
// and moves i past what it used.
void AddLetterRun(std::string_view text, size_t& i, const AbbreviationTable& abbreviations,
                  std::string& out) {
  const size_t start = i;
  bool all_consonants = true;
  while (i < text.size()) {
    const unsigned char c = At(text, i);
    if (IsMarelLetter(c)) {
      all_consonants = all_consonants && IsMarelConsonant(c);
    } else if (c != '-' || !IsMarelLetter(At(text, i - 1))) {
      break;  // a hyphen right after a letter keeps "guarda-chuva" one run
    }
    ++i;
  }
  const std::string_view run = text.substr(start, i - start);

  // Mended: the Part looks abbreviations up only before ". ", so "nº" (the
  // sign is no letter) was spelled "êne, ordinal masculino". A run followed by
  // an ordinal sign, with or without a period between, is looked up with it.
  size_t sign = i;
  if (At(text, sign) == '.') ++sign;
  if (const unsigned char s = At(text, sign);
      s == kMasculineSign || s == kFeminineSign || s == kDegreeSign) {
    if (std::string expansion = abbreviations.FindAbbreviation(text.substr(start, sign + 1 - start));
        !expansion.empty()) {
      out += expansion;
      i = sign + 1;
      return;
    }
  }

  // The Part expands only before ". ". Mended: any period that closes the
  // word counts ("Sr.,", "(Av.)", "Dr." ending the text). The period is the
  // abbreviation's and is dropped, except at the end of the text, where it
  // also ends the sentence and keeps the falling intonation of one.
  if (At(text, i) == '.' && PeriodClosesWord(text, i)) {
    if (std::string expansion = abbreviations.FindAbbreviation(run); !expansion.empty()) {
      out += expansion;
      if (!OnlyBlanksFrom(text, i + 1)) ++i;
      return;
    }
  }

  if (all_consonants) {
    // An acronym (CPF, MP) is spelled. Each letter name is a word of its own,
    // one blank between them: the later stages stress and intone word by
    // word, and a letter name joined to the next ("sêpêéfe") would be read
    // as one word with one stress. The blank that begins the names of c and
    // d is dropped here, as one blank already separates them.
    for (char c : run) {
      out += ' ';
      out += TrimView(NameOf(static_cast<unsigned char>(c)));
    }
    return;
  }
  out += run;
}

// Step 1 of NumberToWords: a run of digits and hyphens holding a hyphen
// (a telephone number, "10-12") is read sign by sign.
std::string SpellDigitRun(std::string_view run) {
  static const std::string dash = Ansi("traço");
  std::string words;
  for (char c : run) {
    words += ' ';
    words += c == '-' ? dash : CardinalWords(c - '0');
  }
  return words;
}

// A "." followed by exactly three digits and then no further digit groups
// thousands ("1.000.000"); "1.5" and "1.0000" are not.
bool IsThousandsSeparator(std::string_view text, size_t i) {
  return At(text, i) == '.' && IsDigit(At(text, i + 1)) && IsDigit(At(text, i + 2)) &&
         IsDigit(At(text, i + 3)) && !IsDigit(At(text, i + 4));
}

}  // namespace

// ---------------------------------------------------------------- abbreviations

bool AbbreviationTable::LoadAbbreviations(const std::string& path) {
  Clear();
  if (!IsRegularFile(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string raw;
  bool first = true;
  // Reading stops once the table is full: what follows could never be kept.
  while (entries_.size() < kAbbreviationCapacity && std::getline(in, raw)) {
    if (first && raw.starts_with("\xEF\xBB\xBF")) raw.erase(0, 3);
    first = false;
    AddLine(BoundaryToAnsi(raw));
  }
  return true;
}

void AbbreviationTable::AddLine(std::string_view line) {
  if (entries_.size() >= kAbbreviationCapacity) return;
  line = TrimView(line);
  if (line.empty() || line[0] == ';') return;
  std::string key, expansion;
  if (const size_t equals = line.find('='); equals != std::string_view::npos) {
    key = UpperText(TrimView(line.substr(0, equals)));
    expansion = Trim(line.substr(equals + 1));
  }
  first_by_key_.try_emplace(key, entries_.size());
  entries_.emplace_back(std::move(key), std::move(expansion));
}

void AbbreviationTable::Clear() {
  entries_.clear();
  first_by_key_.clear();
}

std::string AbbreviationTable::FindAbbreviation(std::string_view text) const {
  // The empty key of a line without "=" stands for no word.
  if (text.empty()) return "";
  const auto found = first_by_key_.find(UpperText(text));
  return found == first_by_key_.end() ? "" : entries_[found->second].second;
}

// ---------------------------------------------------------------- characters

bool IsMarelLetter(unsigned char c) { return LetterSet()[c]; }
bool IsMarelConsonant(unsigned char c) { return ConsonantSet()[c]; }

std::string CharName(unsigned char c) { return NameOf(c); }

// ---------------------------------------------------------------- numbers

std::string CardinalWords(int64_t value) { return NumberWords(value, kMarelNumberWords); }

std::string OrdinalWords(int64_t value, OrdinalGender gender, bool plural) {
  if (value >= kFirstCardinalOrdinal || value <= 0) return CardinalWords(value);
  static const std::array<std::string, 10> units = AnsiWords(kOrdinalUnits);
  static const std::array<std::string, 10> tens = AnsiWords(kOrdinalTens);
  static const std::array<std::string, 10> hundreds = AnsiWords(kOrdinalHundreds);
  static const std::string thousandth = Ansi("milésimo");

  std::vector<std::string> words;
  if (value >= 1000) words.push_back(thousandth);
  if (const int64_t h = value / 100 % 10; h != 0) words.push_back(hundreds[h]);
  if (const int64_t t = value / 10 % 10; t != 0) words.push_back(tens[t]);
  if (const int64_t u = value % 10; u != 0) words.push_back(units[u]);

  std::string result;
  for (std::string& word : words) {
    if (gender == OrdinalGender::kFeminine) word.back() = 'a';
    // Mended: the Part puts the plural "s" after the last word only
    // ("vigésimo primeiros"); every word of an ordinal agrees in number.
    if (plural) word += 's';
    if (!result.empty()) result += ' ';
    result += word;
  }
  return result;
}

std::string NumberToWords(std::string_view text, size_t& pos) {
  size_t run_end = pos;
  while (run_end < text.size() && (IsDigit(At(text, run_end)) || text[run_end] == '-')) ++run_end;
  if (const std::string_view run = text.substr(pos, run_end - pos);
      run.find('-') != std::string_view::npos) {
    pos = run_end;
    return SpellDigitRun(run);
  }

  std::string words;
  // Leading zeros are read: "007" is an agent, not seven.
  while (At(text, pos) == '0' && IsDigit(At(text, pos + 1))) {
    words += "zero ";
    ++pos;
  }
  int64_t value = 0;
  while (pos < text.size()) {
    const unsigned char c = At(text, pos);
    if (IsDigit(c) && value < kDigitLimit) {
      value = value * 10 + (c - '0');
      ++pos;
    } else if (IsThousandsSeparator(text, pos) && value < kDigitLimit) {
      ++pos;
    } else {
      break;
    }
  }

  const std::string_view rest = text.substr(pos);
  const auto ordinal = [&](size_t consumed, OrdinalGender gender, bool plural) {
    pos += consumed;
    return words + OrdinalWords(value, gender, plural);
  };
  if (At(rest, 0) == kMasculineSign) return ordinal(1, OrdinalGender::kMasculine, false);
  if (At(rest, 0) == kFeminineSign) return ordinal(1, OrdinalGender::kFeminine, false);
  if (rest.starts_with("o.")) return ordinal(2, OrdinalGender::kMasculine, false);
  if (rest.starts_with("a.")) return ordinal(2, OrdinalGender::kFeminine, false);
  if (rest.starts_with("os.")) return ordinal(3, OrdinalGender::kMasculine, true);
  if (rest.starts_with("as.")) return ordinal(3, OrdinalGender::kFeminine, true);
  return words + CardinalWords(value);
}

// ---------------------------------------------------------------- Normalise

std::string Normalise(std::string_view text, const AbbreviationTable& abbreviations) {
  // A single character is read as itself: "." is "ponto", "c" is " sê".
  if (text.size() == 1) return CharName(static_cast<unsigned char>(text[0]));

  static const std::string comma_word = Ansi("vírgula ");
  std::string out;
  size_t i = 0;
  // Every branch moves i forward, so the walk ends on any text.
  while (i < text.size()) {
    const unsigned char c = At(text, i);
    const unsigned char next = At(text, i + 1);
    if ((c == '-' || c == kEnDash || c == kEmDash) && i > 0 && text[i - 1] == ' ' && next == ' ') {
      // A dash between blanks is a pause. Mended: the typographic dashes
      // too, which the Part left without a name, so they were lost.
      out += ',';
      ++i;
    } else if (c == '-' && IsDigit(next)) {
      out += "menos ";
      ++i;
    } else if (IsDigit(c)) {
      out += ' ';
      out += NumberToWords(text, i);
      out += ' ';
      // Each part of a decimal is read as a whole number: 3,14 is "três
      // vírgula quatorze".
      while ((At(text, i) == ',' || At(text, i) == '.') && IsDigit(At(text, i + 1))) {
        out += text[i] == ',' ? comma_word : "ponto ";
        ++i;
        out += NumberToWords(text, i);
        out += ' ';
      }
    } else if (IsMarelLetter(c)) {
      AddLetterRun(text, i, abbreviations, out);
    } else if (text.substr(i).starts_with("...")) {
      out += "... ";
      i += 3;
    } else if (c == kEllipsis) {
      // Mended: the one-character ellipsis pauses as "..." does.
      out += "... ";
      ++i;
    } else if (c == '.') {
      // The Part reads a period "ponto" whenever no blank follows it, which
      // read the full stop at the end of every text aloud. Decided: "ponto"
      // only inside a token, before a letter or a digit (a web address, a
      // file name); any other period, and the last one above all, stays the
      // punctuation that ends the sentence's intonation.
      if (IsMarelLetter(next) || IsDigit(next)) {
        out += " ponto ";
      } else {
        out += '.';
      }
      ++i;
    } else if (IsKeptPunctuation(c)) {
      out += static_cast<char>(c);
      ++i;
    } else if (c == '\t' || c == '\n' || c == '\r') {
      ++i;
    } else {
      out += ' ';
      out += NameOf(c);
      out += ' ';
      ++i;
    }
  }
  return out;
}

}  // namespace morventa
