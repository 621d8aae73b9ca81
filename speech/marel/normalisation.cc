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
  // "c" and "d" begin with a blank, as the voice has always written them.
  const std::initializer_list<const char*> letters = {
      "a",   "bê",  " sê", " dê", "é",   "éfe", "jê",    "agá",    "i",      "jóta",
      "cá",  "éle", "ême", "êne", "ó",   "pê",  "quê",   "érre",   "ésse",   "tê",
      "u",   "vê",  "dábliu", "xis", "ípsilon", "zê"};
  fill('A', letters);
  fill('a', letters);
  fill(91, {"abre colchete", "raiz", "fecha colchete", "circunflexo", "sublinhado", "crase"});
  fill(123, {"abre chave", "barra vertical", "fecha chave", "til"});
  // Mended: the euro sign had no name, so a price in euros lost its
  // currency; a Portuguese reader says "euro".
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

  // Mended: abbreviations were looked up only before ". ", so "nº" (the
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

  // Once expanded only before ". ". Mended: any period that closes the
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

// ---------------------------------------------------------------- money, dates, times
//
// Read as a Brazilian listener expects them; anything that is not quite one
// of these shapes, or holds an impossible value, is left to the rules for
// numbers and symbols, which read it sign by sign as before:
//
//   R$ 10,50     "dez reais e cinqüenta centavos"; R$ 1,00 "um real";
//                R$ 0,50 "cinqüenta centavos"; R$ 2.000.000 "dois milhões
//                de reais". The blank after R$ may be missing; the cents,
//                when written, are exactly two digits.
//   25/12/2026   "vinte e cinco de dezembro de dois mil e vinte e seis";
//                the first day of a month is "primeiro"; the year has two
//                or four digits and must be there: "1/2" alone is as often
//                a fraction or a score as a date. The day must exist in its
//                month (29/02 only in a leap year).
//   10:30, 10h30 "dez horas e trinta minutos"; 1:05 "uma hora e cinco
//                minutos" (hours are feminine); 10:00 and 10h "dez horas";
//                10h30min as 10h30. Hours 0 to 23, minutes two digits, 00
//                to 59.
//
// Not a time: a colon group inside a longer chain (10:30:15, a verse
// reference 3:16:2, an address 10:30:ab), a colon or digit or decimal
// point right before the hours (12.10:30), more digits after the minutes
// (10:305), or an "h" followed by other letters (10ha). A ratio written like
// a time (16:10) cannot be told from one and is read as a time.

// How many digits start at text[i].
size_t DigitsAt(std::string_view text, size_t i) {
  size_t n = 0;
  while (IsDigit(At(text, i + n))) ++n;
  return n;
}

int64_t ValueOf(std::string_view digits) {
  int64_t value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// Whether the number starting at text[i] stands on its own: no digit,
// colon, slash or decimal point right before it.
bool StandsAlone(std::string_view text, size_t i) {
  if (i == 0) return true;
  const unsigned char before = At(text, i - 1);
  return !IsDigit(before) && before != ':' && before != '/' && before != '.' && before != ',';
}

// Whether a number that ended at text[i] really ended there: no further
// digit, nor a separator with a digit after it.
bool EndsHere(std::string_view text, size_t i) {
  const unsigned char c = At(text, i);
  if (IsDigit(c)) return false;
  return !((c == ':' || c == '/' || c == '.' || c == ',') && IsDigit(At(text, i + 1)));
}

// "de" before the unit after a round million ("dois milhões de reais").
bool EndsInMillions(const std::string& words) {
  for (const char* scale : {"milhão", "milhões", "bilhão", "bilhões", "trilhão", "trilhões"}) {
    if (words.ends_with(Ansi(scale))) return true;
  }
  return false;
}

// "um" and "dois" agree with a feminine noun: "uma hora", "vinte e duas horas".
std::string FeminineWords(int64_t value) {
  std::string words = CardinalWords(value);
  if (words.ends_with("um")) return words + "a";
  if (words.ends_with("dois")) return words.substr(0, words.size() - 4) + "duas";
  return words;
}

std::string CountedWords(int64_t value, std::string_view one, std::string_view many) {
  return (value == 1 ? "um " : CardinalWords(value) + " ") + std::string(value == 1 ? one : many);
}

// R$ at text[i]: the amount after it in reais and centavos.
bool AddMoney(std::string_view text, size_t& i, std::string& out) {
  if (!text.substr(i).starts_with("R$")) return false;
  size_t at = i + 2;
  while (At(text, at) == ' ') ++at;
  size_t lead = DigitsAt(text, at);
  if (lead == 0) return false;
  std::string digits(text.substr(at, lead));
  at += lead;
  // Thousands separators only after a first group of at most three digits.
  if (lead <= 3) {
    while (At(text, at) == '.' && DigitsAt(text, at + 1) == 3) {
      digits += text.substr(at + 1, 3);
      at += 4;
    }
  }
  int64_t cents = 0;
  if (At(text, at) == ',' && IsDigit(At(text, at + 1))) {
    if (DigitsAt(text, at + 1) != 2) return false;
    cents = ValueOf(text.substr(at + 1, 2));
    at += 3;
  }
  // More digits than a number holds, or a number that goes on: not money.
  if (digits.size() > 15 || !EndsHere(text, at)) return false;
  const int64_t reais = ValueOf(digits);

  std::string words;
  if (reais > 0 || cents == 0) {
    words = CardinalWords(reais);
    if (EndsInMillions(words)) words += " de";
    words += reais == 1 ? " real" : " reais";
  }
  if (cents > 0) {
    if (!words.empty()) words += " e ";
    words += CountedWords(cents, "centavo", "centavos");
  }
  out += ' ' + words + ' ';
  i = at;
  return true;
}

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// D/M/YYYY or D/M/YY at text[i] (a digit).
bool AddDate(std::string_view text, size_t& i, std::string& out) {
  static const std::array<std::string, 12> months = {
      "janeiro", "fevereiro", Ansi("março"), "abril",   "maio",     "junho",
      "julho",   "agosto",    "setembro",    "outubro", "novembro", "dezembro"};
  const size_t day_digits = DigitsAt(text, i);
  if (day_digits < 1 || day_digits > 2 || At(text, i + day_digits) != '/') return false;
  const size_t month_at = i + day_digits + 1;
  const size_t month_digits = DigitsAt(text, month_at);
  if (month_digits < 1 || month_digits > 2 || At(text, month_at + month_digits) != '/') return false;
  const size_t year_at = month_at + month_digits + 1;
  const size_t year_digits = DigitsAt(text, year_at);
  if ((year_digits != 2 && year_digits != 4) || !EndsHere(text, year_at + year_digits) ||
      !StandsAlone(text, i)) {
    return false;
  }
  const int64_t day = ValueOf(text.substr(i, day_digits));
  const int64_t month = ValueOf(text.substr(month_at, month_digits));
  const int64_t year = ValueOf(text.substr(year_at, year_digits));
  constexpr int kDaysIn[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDaysIn[month - 1]) return false;
  // A two-digit year is this century's, for the leap day as for the reader.
  if (month == 2 && day == 29 && !IsLeapYear(year_digits == 2 ? 2000 + year : year)) return false;

  out += ' ';
  out += day == 1 ? "primeiro" : CardinalWords(day);
  out += " de " + months[static_cast<size_t>(month - 1)] + " de " + CardinalWords(year) + ' ';
  i = year_at + year_digits;
  return true;
}

// H:MM, HhMM, HhMMmin or Hh at text[i] (a digit).
bool AddTime(std::string_view text, size_t& i, std::string& out) {
  const size_t hour_digits = DigitsAt(text, i);
  if (hour_digits < 1 || hour_digits > 2 || !StandsAlone(text, i)) return false;
  const unsigned char mark = At(text, i + hour_digits);
  if (mark != ':' && mark != 'h') return false;
  size_t at = i + hour_digits + 1;
  const size_t minute_digits = DigitsAt(text, at);
  int64_t minutes = 0;
  if (minute_digits == 2) {
    minutes = ValueOf(text.substr(at, 2));
    at += 2;
    if (mark == 'h' && text.substr(at).starts_with("min")) at += 3;
  } else if (mark == ':' || minute_digits != 0) {
    return false;
  }
  if (mark == ':' ? !EndsHere(text, at) : IsMarelLetter(At(text, at)) || IsDigit(At(text, at))) {
    return false;
  }
  const int64_t hours = ValueOf(text.substr(i, hour_digits));
  if (hours > 23 || minutes > 59) return false;

  out += ' ' + FeminineWords(hours) + (hours == 1 || hours == 0 ? " hora" : " horas");
  if (minutes > 0) out += " e " + CountedWords(minutes, "minuto", "minutos");
  out += ' ';
  i = at;
  return true;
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
    // Mended: the plural "s" went after the last word only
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
      // too, which had no name, so they were lost.
      out += ',';
      ++i;
    } else if (c == '-' && IsDigit(next)) {
      out += "menos ";
      ++i;
    } else if (IsDigit(c) && (AddDate(text, i, out) || AddTime(text, i, out))) {
      // Read whole, as a date or a time.
    } else if (c == 'R' && AddMoney(text, i, out)) {
      // An amount in reais.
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
      // A period read "ponto" whenever no blank followed it would read the
      // full stop at the end of every text aloud. Decided: "ponto"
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
