// Text normalisation of the Marel voice: number words, ordinals,
// abbreviations, spelled acronyms, symbol names, the end-of-text full stop,
// the ".abr" loader and our own abbreviation file.
#include "speech/marel/normalisation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text_encoding.h"
#include "base/text_rules.h"
#include "tests/unit/diphone_fixtures.h"

namespace morventa {
namespace {

using testing::TempDir;
using testing::WriteFile;

const std::string kAbbreviationFile = std::string(MORVENTA_DATA_DIR) + "/marel/portug.abr";

// What a listener hears: blanks squeezed to one, none at the ends, in UTF-8
// so that a failure reads as Portuguese.
std::string Heard(std::string_view ansi) {
  std::string out;
  for (char c : ansi) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return AnsiToUtf8(out);
}

AbbreviationTable SmallTable() {
  AbbreviationTable table;
  for (const char* line : {"Sr = senhor", "Av = avenida", "Pág = página", "nº = número",
                           "n.º = número", "n° = número", "Etc = et cetera"}) {
    table.AddLine(Ansi(line));
  }
  return table;
}

struct Case {
  const char* text;   // UTF-8
  const char* heard;  // UTF-8, blanks squeezed
};

void ExpectHeard(const AbbreviationTable& table, const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    EXPECT_EQ(Heard(Normalise(Ansi(c->text), table)), c->heard) << "text: " << c->text;
  }
}

// ---------------------------------------------------------------- number words

TEST(CardinalWords, WordTablesOfTheMarelVoice) {
  struct NumberCase {
    int64_t value;
    const char* words;
  };
  const NumberCase cases[] = {
      {0, "zero"},
      {1, "um"},
      {3, "três"},
      {16, "dezesseis"},
      {50, "cinqüenta"},
      {55, "cinqüenta e cinco"},
      {100, "cem"},
      {101, "cento e um"},
      {999, "novecentos e noventa e nove"},
      {1000, "mil"},
      {2001, "dois mil e um"},
      {2340, "dois mil e trezentos e quarenta"},
      {1'000'000, "um milhão"},
      {2'000'000, "dois milhões"},
      {1'000'000'000, "um bilhão"},
      {3'000'000'000'000, "três trilhões"},
      // Only the last 15 digits count.
      {1'000'000'000'000'005, "cinco"},
      {-7, "zero"},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(AnsiToUtf8(CardinalWords(c.value)), c.words) << c.value;
  }
}

TEST(OrdinalWords, GenderNumberAndTheCardinalsFrom2000) {
  constexpr OrdinalGender m = OrdinalGender::kMasculine;
  constexpr OrdinalGender f = OrdinalGender::kFeminine;
  struct OrdinalCase {
    int64_t value;
    OrdinalGender gender;
    bool plural;
    const char* words;
  };
  const OrdinalCase cases[] = {
      {1, m, false, "primeiro"},
      {1, f, false, "primeira"},
      {7, m, false, "sétimo"},
      {10, m, false, "décimo"},
      {21, m, false, "vigésimo primeiro"},
      {21, f, false, "vigésima primeira"},
      {100, m, false, "centésimo"},
      {405, f, false, "quadrigentésima quinta"},
      {1000, m, false, "milésimo"},
      {1999, m, false, "milésimo nongentésimo nonagésimo nono"},
      // Every word takes the plural, not the last alone.
      {21, m, true, "vigésimos primeiros"},
      {2, f, true, "segundas"},
      // From 2000 on, and for 0, the cardinal: no gender, no plural.
      {2000, f, false, "dois mil"},
      {2000, m, true, "dois mil"},
      {0, m, false, "zero"},
  };
  for (const OrdinalCase& c : cases) {
    EXPECT_EQ(AnsiToUtf8(OrdinalWords(c.value, c.gender, c.plural)), c.words) << c.value;
  }
}

TEST(NumberToWords, LeavesThePositionAfterWhatItRead) {
  struct PositionCase {
    const char* text;
    size_t start;
    const char* words;
    size_t end;
  };
  const PositionCase cases[] = {
      {"x 42 y", 2, "quarenta e dois", 4},
      {"1.000.000,5", 0, "um milhão", 9},
      {"21os. x", 0, "vigésimos primeiros", 5},
      {"3a.", 0, "terceira", 3},
      {"10-12 h", 0, " um zero traço um dois", 5},
      {"007", 0, "zero zero sete", 3},
  };
  for (const PositionCase& c : cases) {
    size_t pos = c.start;
    EXPECT_EQ(AnsiToUtf8(NumberToWords(Ansi(c.text), pos)), c.words) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
  }
}

TEST(Normalise, NumbersBecomeWords) {
  const Case cases[] = {
      {"Tenho 2 casas", "Tenho dois casas"},
      {"1.000.000", "um milhão"},
      // A thousands separator needs exactly three digits after it.
      {"1.5", "um ponto cinco"},
      {"1.0000", "um ponto zero zero zero zero"},
      {"3,14", "três vírgula quatorze"},
      {"3,05", "três vírgula zero cinco"},
      {"1.234,56", "mil e duzentos e trinta e quatro vírgula cinqüenta e seis"},
      {"Vou 1, 2 e 3", "Vou um , dois e três"},
      {"007", "zero zero sete"},
      {"00", "zero zero"},
      {"-5", "menos cinco"},
      {"de -3,5 a 4", "de menos três vírgula cinco a quatro"},
      // Digits and hyphens together are read one by one.
      {"10-12", "um zero traço um dois"},
      {"9-", "nove traço"},
  };
  ExpectHeard(AbbreviationTable(), std::begin(cases), std::end(cases));
}

TEST(Normalise, OrdinalSigns) {
  const Case cases[] = {
      {"21º", "vigésimo primeiro"},
      {"21ª", "vigésima primeira"},
      {"1o. lugar", "primeiro lugar"},
      {"3a. série", "terceira série"},
      {"2os. lugares", "segundos lugares"},
      {"21as. vezes", "vigésimas primeiras vezes"},
      // Only "os." and "as." make a plural.
      {"2ºs", "segundo ésse"},
      {"2000ª", "dois mil"},
      {"0º", "zero"},
  };
  ExpectHeard(AbbreviationTable(), std::begin(cases), std::end(cases));
}

TEST(Normalise, SeventeenDigitsAreOneNumberOfSixteenAndOneDigit) {
  // 1234567890123456 is one number whose lowest 15 digits are spoken; the
  // 17th digit is a number of its own.
  const std::string heard = Heard(Normalise("12345678901234567", AbbreviationTable()));
  EXPECT_EQ(heard, AnsiToUtf8(CardinalWords(234567890123456)) + " sete");
  EXPECT_TRUE(heard.starts_with("duzentos e trinta e quatro trilhões")) << heard;
}

// ---------------------------------------------------------------- money, dates, times

TEST(Normalise, MoneyInReais) {
  const Case cases[] = {
      {"R$ 10,50", "dez reais e cinqüenta centavos"},
      {"R$10,50", "dez reais e cinqüenta centavos"},
      {"R$ 1,00", "um real"},
      {"R$ 1", "um real"},
      {"R$ 0,50", "cinqüenta centavos"},
      {"R$ 0,01", "um centavo"},
      {"R$ 0,00", "zero reais"},
      {"R$ 2,01", "dois reais e um centavo"},
      {"R$ 1.234,56", "mil e duzentos e trinta e quatro reais e cinqüenta e seis centavos"},
      {"R$ 2.000.000,00", "dois milhões de reais"},
      {"R$ 1.500.000", "um milhão e quinhentos mil reais"},
      {"Custa R$ 5,90.", "Custa cinco reais e noventa centavos ."},
      // Cents are two digits, and the amount ends where it seems to.
      {"R$ 10,5", "érre cifrão dez vírgula cinco"},
      {"R$ 10,505", "érre cifrão dez vírgula quinhentos e cinco"},
      {"R$ 10.50", "érre cifrão dez ponto cinqüenta"},
      {"R$", "érre cifrão"},
      {"R$ x", "érre cifrão xis"},
      // Other currencies keep their symbols' names.
      {"US$ 3", "US cifrão três"},
      {"€ 20", "euro vinte"},
  };
  ExpectHeard(AbbreviationTable(), std::begin(cases), std::end(cases));
}

TEST(Normalise, DatesWithDayMonthAndYear) {
  const Case cases[] = {
      {"25/12/2026", "vinte e cinco de dezembro de dois mil e vinte e seis"},
      {"Em 01/03/2026.", "Em primeiro de março de dois mil e vinte e seis ."},
      {"5/7/99", "cinco de julho de noventa e nove"},
      {"29/02/2024", "vinte e nove de fevereiro de dois mil e vinte e quatro"},
      {"31/12/1999", "trinta e um de dezembro de mil e novecentos e noventa e nove"},
      // Impossible days and months stay as written.
      {"29/02/2026", "vinte e nove barra zero dois barra dois mil e vinte e seis"},
      {"31/04/2026", "trinta e um barra zero quatro barra dois mil e vinte e seis"},
      {"12/13/2026", "doze barra treze barra dois mil e vinte e seis"},
      {"00/12/2026", "zero zero barra doze barra dois mil e vinte e seis"},
      // Without a year it may be a fraction or a score.
      {"1/2", "um barra dois"},
      {"25/12", "vinte e cinco barra doze"},
      // A year of three or five digits, or a fourth group: no date.
      {"1/2/202", "um barra dois barra duzentos e dois"},
      {"1/2/2026/3", "um barra dois barra dois mil e vinte e seis barra três"},
  };
  ExpectHeard(AbbreviationTable(), std::begin(cases), std::end(cases));
}

TEST(Normalise, TimesOfDay) {
  const Case cases[] = {
      {"10:30", "dez horas e trinta minutos"},
      {"10h30", "dez horas e trinta minutos"},
      {"10h30min", "dez horas e trinta minutos"},
      {"às 10h.", "às dez horas ."},
      {"10:00", "dez horas"},
      {"1:05", "uma hora e cinco minutos"},
      {"0:01", "zero hora e um minuto"},
      {"22:21", "vinte e duas horas e vinte e um minutos"},
      {"21h", "vinte e uma horas"},
      {"De 8:00 a 12:00,", "De oito horas a doze horas ,"},
      // Impossible hours or minutes, or minutes not of two digits.
      {"24:00", "vinte e quatro : zero zero"},
      {"10:60", "dez : sessenta"},
      {"10:5", "dez : cinco"},
      {"10h5", "dez agá cinco"},
      // More digits, a longer chain, or a number before: not a time.
      {"10:305", "dez : trezentos e cinco"},
      {"10:30:15", "dez : trinta : quinze"},
      {"3:16:2", "três : dezesseis : dois"},
      {"1.10:30", "um ponto dez : trinta"},
      // An h that begins a word is no hour.
      {"10ha", "dez ha"},
  };
  ExpectHeard(AbbreviationTable(), std::begin(cases), std::end(cases));
}

// ---------------------------------------------------------------- letters

TEST(Normalise, AcronymsAreSpelledOneLetterNameAWord) {
  const Case cases[] = {
      {"CPF", "sê pê éfe"},
      {"meu CPF é", "meu sê pê éfe é"},
      {"casa", "casa"},
      {"ONU", "ONU"},
      {"bcd.casa", "bê sê dê ponto casa"},
      {"a - b", "a , bê"},
      {"MP3", "ême pê três"},
      {"Ç", "Cê cedilha"},
      {"çç", "Cê cedilha Cê cedilha"},
      // A hyphen right after a letter belongs to the run, and is spelled
      // with it.
      {"guarda-chuva", "guarda-chuva"},
      {"CD-R", "sê dê traço érre"},
  };
  ExpectHeard(AbbreviationTable(), std::begin(cases), std::end(cases));
  // Exactly one blank before each letter name, also for the names that
  // begin with one (c and d).
  EXPECT_EQ(AnsiToUtf8(Normalise("CD", AbbreviationTable())), " sê dê");
}

TEST(Normalise, AbbreviationsBeforeAPeriodThatClosesThem) {
  const Case cases[] = {
      {"Sr. Silva", "senhor Silva"},
      {"sr. Silva", "senhor Silva"},
      {"SR. SILVA", "senhor SILVA"},
      {"na Av. Paulista", "na avenida Paulista"},
      {"ver pág. 3", "ver página três"},
      {"ver PÁG. 3", "ver página três"},
      // Another sign after the period closes the word as well.
      {"o Sr., que", "o senhor, que"},
      {"(Av.)", "(avenida)"},
      // At the end of the text the period also ends the sentence and stays.
      {"Falei com o Sr.", "Falei com o senhor."},
      {"Falei com o Sr. ", "Falei com o senhor."},
      // An ellipsis is no abbreviation's period.
      {"etc...", "etc..."},
      {"etc. e tal", "et cetera e tal"},
      // Without the period an abbreviation of consonants is an acronym.
      {"Sr Silva", "ésse érre Silva"},
      // Inside a token the period is a dot, as in a web address.
      {"Sr.Silva", "ésse érre ponto Silva"},
      // Not in the table: spelled, and its period is the sentence's.
      {"Dr. Silva", "dê érre. Silva"},
      // The number sign, with the ordinal sign or the degree sign.
      {"nº 5", "número cinco"},
      {"n.º 5", "número cinco"},
      {"N° 12", "número doze"},
      {"o 1º", "o primeiro"},
  };
  ExpectHeard(SmallTable(), std::begin(cases), std::end(cases));
}

// ---------------------------------------------------------------- symbols

TEST(Normalise, ALoneCharacterIsItsName) {
  struct LoneCase {
    const char* text;
    const char* exact;  // not squeezed
  };
  const LoneCase cases[] = {
      {"?", "interrogação"}, {"c", " sê"},    {"d", " dê"},       {"a", "a"},
      {"7", "séte"},         {".", "ponto"},  {" ", "espaço"},    {"à", "A grave"},
      {"Ç", "Cê cedilha"},   {"ç", "Cê cedilha"}, {"×", "vezes"}, {"÷", "dividido por"},
      {"€", "euro"},         {"\x01", ""},
  };
  for (const LoneCase& c : cases) {
    EXPECT_EQ(AnsiToUtf8(Normalise(Ansi(c.text), AbbreviationTable())), c.exact) << c.text;
  }
}

TEST(CharName, EveryRowOfTheTable) {
  struct NameCase {
    unsigned char code;
    const char* name;
  };
  const NameCase cases[] = {
      {32, "espaço"},        {38, "é comercial"},      {47, "barra"},
      {48, "zéro"},          {57, "nóve"},             {58, "dois pontos"},
      {64, "arrôba"},        {'C', " sê"},             {'w', "dábliu"},
      {91, "abre colchete"}, {96, "crase"},            {126, "til"},
      {127, ""},             {128, "euro"},            {129, ""},
      {160, ""},             {161, "exclamação reversa"}, {170, "ordinal feminino"},
      {176, "grau"},         {186, "ordinal masculino"}, {191, "interrogação reversa"},
      {192, "A grave"},      {198, "A É"},             {215, "vezes"},
      {220, "U com trema"},  {221, ""},                {223, ""},
      {224, "A grave"},      {252, "U com trema"},     {255, ""},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(AnsiToUtf8(CharName(c.code)), c.name) << int{c.code};
  }
}

TEST(Normalise, SymbolsBecomeTheirNamesAndKeptPunctuationStays) {
  const Case cases[] = {
      {"a@b", "a arrôba bê"},
      {"\"oi\"", "aspas oi aspas"},
      {"x + y = z", "xis mais ípsilon igual zê"},
      {"3 × 2", "três vezes dois"},
      {"8 ÷ 2", "oito dividido por dois"},
      {"Olá! Tudo bem? (sim); não: talvez,", "Olá! Tudo bem? (sim); não: talvez,"},
      {"a\tb\r\nc", "a bê sê"},
      {"fim… sim", "fim... sim"},
      {"sim — não", "sim , não"},
      {"sim – não", "sim , não"},
      {"um-dois", "um-dois"},
      {"a -- b", "a traço traço bê"},
  };
  ExpectHeard(AbbreviationTable(), std::begin(cases), std::end(cases));
}

// ---------------------------------------------------------------- the full stop

// Decided: a period is read "ponto" only inside a token (a letter or a digit
// follows it); the full stop at the end of a text is punctuation that ends
// the sentence's intonation, never the word.
TEST(Normalise, TheFullStopAtTheEndIsNotSpoken) {
  struct StopCase {
    const char* text;
    const char* exact;
  };
  const StopCase cases[] = {
      {"Bom dia.", "Bom dia."},
      {"Bom dia. ", "Bom dia. "},
      {"Bom dia.\r\n", "Bom dia."},
      {"Custa 5.", "Custa  cinco ."},
      {"CPF.", " sê pê éfe."},
      {"Um. Dois.", "Um. Dois."},
      {"Ele disse \"vou\".", "Ele disse  aspas vou aspas ."},
      {"site.com.br", "site ponto com ponto  bê érre"},
      {"Versão 2.0.", "Versão  dois ponto zero ."},
      {"Hum..", "Hum.."},
  };
  for (const StopCase& c : cases) {
    const std::string out = AnsiToUtf8(Normalise(Ansi(c.text), AbbreviationTable()));
    EXPECT_EQ(out, c.exact) << c.text;
    EXPECT_FALSE(out.ends_with("ponto") || out.ends_with("ponto ")) << c.text;
  }
}

// ---------------------------------------------------------------- odd inputs

TEST(Normalise, OddInputsEndAndLeaveNoDigits) {
  const std::string inputs[] = {
      "-", "--", "---5", "....", "..", "º", "ª", "1º1ª", "!?.,;:()", "- - -", " - ",
      std::string(10000, '-'), std::string(10000, '.'), std::string(10000, '9'),
      std::string(10000, '0'), std::string(5000, 'x') + ".", std::string(3000, ' ') + ".",
  };
  for (const std::string& text : inputs) {
    const std::string out = Normalise(text, SmallTable());
    for (char c : out) ASSERT_FALSE(IsDigit(static_cast<unsigned char>(c))) << text.substr(0, 20);
  }
  // Leading zeros without end are each read.
  const std::string zeros = Heard(Normalise(std::string(10000, '0'), AbbreviationTable()));
  EXPECT_EQ(zeros.size(), std::string("zero ").size() * 10000 - 1);
}

TEST(Normalise, EveryByteAndPseudoRandomTextsEndAndLeaveNoDigits) {
  std::string every_byte;
  for (int c = 1; c < 256; ++c) every_byte += static_cast<char>(c);
  const std::string everything = Normalise(every_byte + every_byte, SmallTable());
  for (char c : everything) ASSERT_FALSE(IsDigit(static_cast<unsigned char>(c)));

  // Texts made of the characters the rules look at, in every mixture.
  const std::string alphabet = Ansi("0123456789-.,º ª oasSrAvnN°…—\tx!");
  uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  const auto began = std::chrono::steady_clock::now();
  for (int round = 0; round < 20000; ++round) {
    std::string text(next() % 40, ' ');
    for (char& c : text) c = alphabet[next() % alphabet.size()];
    const std::string out = Normalise(text, SmallTable());
    for (char c : out) ASSERT_FALSE(IsDigit(static_cast<unsigned char>(c))) << text;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(30));
}

TEST(Normalise, ALongDigitRunIsReadInNumbersOfSixteenDigits) {
  // 10000 nines: 625 numbers of 16 digits, each of which speaks its lowest
  // 15 digits.
  const std::string heard = Heard(Normalise(std::string(10000, '9'), AbbreviationTable()));
  const std::string one = AnsiToUtf8(CardinalWords(999'999'999'999'999));
  std::string expected;
  for (int i = 0; i < 625; ++i) expected += (i ? " " : "") + one;
  EXPECT_EQ(heard, expected);
}

// ---------------------------------------------------------------- the loader

TEST(LoadAbbreviations, TrimsSkipsCommentsAndSplitsAtTheFirstEquals) {
  TempDir dir;
  // A byte-order mark, CR LF line ends, a comment, blank lines, a line
  // without "=", a repeated key, an "=" inside the expansion, and a line in
  // Windows-1252 among UTF-8 ones.
  WriteFile(dir / "v.abr",
            "\xEF\xBB\xBF; comentário = não é entrada\r\n"
            "\r\n"
            "   \t  \r\n"
            "  sr  =  senhor  \r\n"
            "pág=página\n"
            "s\xE9\x63=s\xE9\x63ulo\n"
            "sem igual\n"
            "Sr = repetido\n"
            "eq = a=b\n"
            "=sem chave\n"
            "vazio =\n");
  AbbreviationTable table;
  ASSERT_TRUE(table.LoadAbbreviations(dir / "v.abr"));

  struct Entry {
    const char* key;  // UTF-8
    const char* expansion;
  };
  const Entry expected[] = {
      {"SR", "senhor"}, {"PÁG", "página"}, {"SÉC", "século"}, {"", ""},
      {"SR", "repetido"}, {"EQ", "a=b"}, {"", "sem chave"}, {"VAZIO", ""},
  };
  ASSERT_EQ(table.size(), std::size(expected));
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(AnsiToUtf8(table.entries()[i].first), expected[i].key) << i;
    EXPECT_EQ(AnsiToUtf8(table.entries()[i].second), expected[i].expansion) << i;
  }

  const Case lookups[] = {
      {"Sr", "senhor"},  // the first of a repeated key
      {"sR", "senhor"},   {"pág", "página"}, {"PÁG", "página"}, {"séc", "século"},
      {"eq", "a=b"},      {"", ""},          {"sem igual", ""}, {"vazio", ""},
      {"nada", ""},
  };
  for (const Case& c : lookups) {
    EXPECT_EQ(AnsiToUtf8(table.FindAbbreviation(Ansi(c.text))), c.heard) << c.text;
  }
}

TEST(LoadAbbreviations, FailsWithoutAFileAndEmptiesTheTable) {
  TempDir dir;
  AbbreviationTable table = SmallTable();
  EXPECT_FALSE(table.LoadAbbreviations(dir / "missing.abr"));
  EXPECT_EQ(table.size(), 0u);
  table = SmallTable();
  EXPECT_FALSE(table.LoadAbbreviations(dir.path()));  // a directory
  EXPECT_EQ(table.size(), 0u);
  WriteFile(dir / "empty.abr", "");
  EXPECT_TRUE(table.LoadAbbreviations(dir / "empty.abr"));
  EXPECT_EQ(table.size(), 0u);
}

TEST(LoadAbbreviations, KeepsTheFirst2000Entries) {
  TempDir dir;
  std::string file = "; more entries than the table holds\n";
  for (int i = 0; i < 2500; ++i) file += "k" + std::to_string(i) + " = v" + std::to_string(i) + "\n";
  WriteFile(dir / "long.abr", file);
  AbbreviationTable table;
  ASSERT_TRUE(table.LoadAbbreviations(dir / "long.abr"));
  EXPECT_EQ(table.size(), kAbbreviationCapacity);
  EXPECT_EQ(table.FindAbbreviation("K1999"), "v1999");
  EXPECT_EQ(table.FindAbbreviation("K2000"), "");
  table.AddLine("extra = x");
  EXPECT_EQ(table.size(), kAbbreviationCapacity);
  EXPECT_EQ(table.FindAbbreviation("EXTRA"), "");
}

// ---------------------------------------------------------------- our file

TEST(AbbreviationFile, LoadsAndEveryEntryIsReachable) {
  AbbreviationTable table;
  ASSERT_TRUE(table.LoadAbbreviations(kAbbreviationFile));
  EXPECT_GT(table.size(), 50u);
  EXPECT_LT(table.size(), kAbbreviationCapacity);

  const std::string masculine = Ansi("º"), degree = Ansi("°");
  for (size_t i = 0; i < table.size(); ++i) {
    const auto& [key, expansion] = table.entries()[i];
    SCOPED_TRACE(AnsiToUtf8(key));
    ASSERT_FALSE(key.empty());
    ASSERT_FALSE(expansion.empty());
    // The first entry of a key is the one found: no key is written twice.
    EXPECT_EQ(table.FindAbbreviation(key), expansion);
    // Normalise finds every key where a text would have it.
    const bool sign = key.ends_with(masculine) || key.ends_with(degree);
    const std::string text = sign ? key + " 1" : key + ". fim";
    const std::string heard = Heard(Normalise(text, table));
    EXPECT_EQ(heard, AnsiToUtf8(expansion) + (sign ? " um" : " fim"));
    // Expansions are words and blanks that the later stages read as such.
    for (char c : expansion) {
      EXPECT_TRUE(c == ' ' || IsMarelLetter(static_cast<unsigned char>(c))) << AnsiToUtf8(expansion);
    }
  }
}

TEST(AbbreviationFile, CommonAbbreviationsInText) {
  AbbreviationTable table;
  ASSERT_TRUE(table.LoadAbbreviations(kAbbreviationFile));
  const Case cases[] = {
      {"Sr. Silva e Sra. Souza", "senhor Silva e senhora Souza"},
      {"Dr. Paulo e Dra. Ana", "doutor Paulo e doutora Ana"},
      {"Prof. Lima e Profa. Reis", "professor Lima e professora Reis"},
      {"R. das Flores, nº 12", "rua das Flores, número doze"},
      {"Av. Brasil, n.º 300, apto. 21", "avenida Brasil, número trezentos , apartamento vinte e um"},
      {"Fomos ao mar.", "Fomos ao mar."},
      {"Contei até dez.", "Contei até dez."},
  };
  ExpectHeard(table, std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace morventa
