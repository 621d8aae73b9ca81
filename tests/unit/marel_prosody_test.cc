// The prosody of the Marel voice: the prosody file and the diphone list, word
// classes, intonation patterns, durations and pitch points, diphone bridges,
// and our own data/marel/portug.pro.
#include "speech/marel/prosody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "tests/unit/diphone_fixtures.h"

namespace morventa {
namespace {

using testing::TempDir;
using testing::WriteFile;
using Lines = std::vector<std::string>;

// Every line of a UTF-8 table as the system's Windows-1252 text.
Lines AnsiLines(const Lines& utf8) {
  Lines lines;
  for (const std::string& line : utf8) lines.push_back(Ansi(line));
  return lines;
}

std::string Joined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += AnsiToUtf8(line) + "\n";
  return text;
}

// A prosody file around its three sections' bodies (UTF-8).
std::string ProFile(const std::string& durations, const std::string& keys, const std::string& specs) {
  return "[DURAÇÃO]\n" + durations + "[CHAVES]\n" + keys + "[PROSÓDIA]\n" + specs;
}

// ---------------------------------------------------------------------------
// The prosody file

TEST(LoadProsody, ReadsEachSectionWithCommentsBlanksAndCase) {
  const std::string file =
      "; a comment before any section is never read\r\n"
      "not a section line\r\n"
      "  [PROSÓDIA]  \r\n"  // sections in any order, headers trimmed
      "* comment\r\n"
      "hertz = 200\r\n"
      "TabHertz=0, 80,85,90,95,100,110,120,130,140\r\n"
      "xx|ar|cj = 123\r\n"
      "|pn| = ?45\r\n"
      "..=631\r\n"  // only the previous class
      "ABCD|E=555\r\n"
      "\r\n"
      "[DURAÇÃO]\r\n"
      "; silence\r\n"
      "  a = 80  \r\n"
      "abc=70\r\n"  // the name is cut to 2 characters
      "__=150\r\n"
      "_,=200\r\n"
      "[OUTRA]\r\n"  // ends the section
      "b=90\r\n"
      "[CHAVES]\r\n"
      "você = pn\r\n"
      "o=ar\r\n"
      "de=prep\r\n"  // the class is cut to 2 characters
      "À=PR\r\n";
  ProsodyConfig config;
  Lines messages;
  ASSERT_TRUE(ParseProsody(file, config, messages));
  EXPECT_TRUE(messages.empty()) << Joined(messages);

  ASSERT_EQ(config.durations.size(), 4u);
  const struct {
    const char* phoneme;
    int ms;
  } durations[] = {{"a", 80}, {"ab", 70}, {"__", 150}, {"_,", 200}};
  for (const auto& d : durations) {
    const int* ms = config.FindDuration(d.phoneme);
    ASSERT_NE(ms, nullptr) << d.phoneme;
    EXPECT_EQ(*ms, d.ms) << d.phoneme;
  }
  EXPECT_EQ(config.FindDuration("b"), nullptr);
  EXPECT_EQ(config.FindDuration("A"), nullptr);  // MBROLA's names are case-sensitive

  const struct {
    const char* word;
    const char* word_class;
  } classes[] = {{"VOCÊ", "PN"}, {"você", "PN"}, {"o", "AR"}, {"DE", "PR"},
                 {"à", "PR"},    {"casa", ""},   {"", ""}};
  for (const auto& c : classes) EXPECT_EQ(config.FindWordClass(Ansi(c.word)), c.word_class) << c.word;
  EXPECT_EQ(config.word_classes.front().key, "DE");  // sorted by key

  EXPECT_EQ(config.hertz, 200);
  EXPECT_EQ(config.tab_hertz, (std::array<int, 10>{0, 80, 85, 90, 95, 100, 110, 120, 130, 140}));
  ASSERT_EQ(config.pattern_rules.size(), 4u);
  const struct {
    const char *previous, *current, *next, *pattern;
  } rules[] = {{"XX", "AR", "CJ", "123"}, {"", "PN", "", "?45"}, {"..", "", "", "631"}, {"ABC", "E", "", "555"}};
  for (size_t i = 0; i < 4; ++i) {
    const PatternRule& rule = config.pattern_rules[i];
    EXPECT_EQ(rule.previous, rules[i].previous) << i;
    EXPECT_EQ(rule.current, rules[i].current) << i;
    EXPECT_EQ(rule.next, rules[i].next) << i;
    EXPECT_EQ(rule.pattern, rules[i].pattern) << i;
  }
}

TEST(LoadProsody, HertzIs230UntilTheFileSetsIt) {
  ProsodyConfig config;
  Lines messages;
  ASSERT_TRUE(ParseProsody(ProFile("", "", ""), config, messages));
  EXPECT_EQ(config.hertz, 230);
  EXPECT_TRUE(config.durations.empty());
  EXPECT_TRUE(config.pattern_rules.empty());
}

TEST(LoadProsody, WindowsAnsiUtf8AByteOrderMarkAndLineEndsReadAlike) {
  const std::string utf8 = ProFile("a=80\n", "você=PN\n", "HERTZ=200\n");
  std::string old_mac = utf8;
  std::replace(old_mac.begin(), old_mac.end(), '\n', '\r');
  const std::string files[] = {utf8, Ansi(utf8), "\xEF\xBB\xBF" + utf8, old_mac};
  for (const std::string& file : files) {
    ProsodyConfig config;
    Lines messages;
    ASSERT_TRUE(ParseProsody(file, config, messages)) << Joined(messages);
    EXPECT_EQ(config.FindWordClass(Ansi("VOCÊ")), "PN");
    EXPECT_EQ(config.hertz, 200);
  }
}

TEST(LoadProsody, FailuresAndWarningsAreTheUsersMessages) {
  struct Case {
    const char* name;
    std::string file;
    bool ok;
    Lines messages;  // UTF-8
  };
  const Case cases[] = {
      {"no durations", "[CHAVES]\n[PROSÓDIA]\n", false, {"Duração dos difones errada ou ausente"}},
      {"no keys", "[DURAÇÃO]\n[PROSÓDIA]\n", false, {"Prosódia: palavras chaves ausentes"}},
      {"no specifications", "[DURAÇÃO]\n[CHAVES]\n", false, {"Prosódia: especificações ausentes"}},
      {"a header must be the whole line", "[DURAÇÃO] x\n[CHAVES]\n[PROSÓDIA]\n", false,
       {"Duração dos difones errada ou ausente"}},
      {"duration without =", ProFile("a 80\n", "", ""), false, {"Configuração da prosódia: fonema errado: a 80"}},
      {"duration without name", ProFile("=80\n", "", ""), false, {"Configuração da prosódia: fonema errado: =80"}},
      {"durations that are no numbers warn and count 100", ProFile("a=oitenta\nb=-5\nc=99999\nd=0x10\n", "", ""), true,
       {"Configuração da prosódia: fonema errado: a=oitenta", "Configuração da prosódia: fonema errado: b=-5",
        "Configuração da prosódia: fonema errado: c=99999", "Configuração da prosódia: fonema errado: d=0x10"}},
      {"key without =", ProFile("", "casa\n", ""), false, {"Configuração da prosódia: chave errada: casa"}},
      {"key without class", ProFile("", "casa=\n", ""), false, {"Configuração da prosódia: chave errada: casa="}},
      {"rule without =", ProFile("", "", "xx|ar\n"), false, {"Configuração da prosódia: chave errada: XX|AR"}},
      {"pattern of two digits", ProFile("", "", "|XX|=12\n"), false,
       {"Configuração da prosódia: chave errada: |XX|=12"}},
      {"pattern with a letter", ProFile("", "", "|XX|=?1A\n"), false,
       {"Configuração da prosódia: chave errada: |XX|=?1A"}},
      {"HERTZ not a number", ProFile("", "", "HERTZ=alto\n"), false,
       {"Configuração da prosódia: chave errada: HERTZ=ALTO"}},
      {"HERTZ zero", ProFile("", "", "HERTZ=0\n"), false, {"Configuração da prosódia: chave errada: HERTZ=0"}},
      {"TABHERTZ of nine", ProFile("", "", "TABHERTZ=1,2,3,4,5,6,7,8,9\n"), false,
       {"Configuração da prosódia: chave errada: TABHERTZ=1,2,3,4,5,6,7,8,9"}},
      {"TABHERTZ of eleven", ProFile("", "", "TABHERTZ=1,2,3,4,5,6,7,8,9,10,11\n"), false,
       {"Configuração da prosódia: chave errada: TABHERTZ=1,2,3,4,5,6,7,8,9,10,11"}},
      {"TABHERTZ negative", ProFile("", "", "TABHERTZ=1,2,3,4,5,6,7,8,9,-1\n"), false,
       {"Configuração da prosódia: chave errada: TABHERTZ=1,2,3,4,5,6,7,8,9,-1"}},
      {"TABHERTZ with a gap", ProFile("", "", "TABHERTZ=1,2,,4,5,6,7,8,9,10\n"), false,
       {"Configuração da prosódia: chave errada: TABHERTZ=1,2,,4,5,6,7,8,9,10"}},
      {"an empty file", "", false, {"Duração dos difones errada ou ausente"}},
      {"only blanks and odd bytes", std::string("\0\r\n\t[\n]\n=\n", 10), false,
       {"Duração dos difones errada ou ausente"}},
  };
  for (const Case& c : cases) {
    ProsodyConfig config;
    config.hertz = 123;  // a failed load leaves the tables as they were
    Lines messages;
    EXPECT_EQ(ParseProsody(c.file, config, messages), c.ok) << c.name;
    EXPECT_EQ(messages, AnsiLines(c.messages)) << c.name;
    if (!c.ok) {
      EXPECT_EQ(config.hertz, 123) << c.name;
    }
  }
}

TEST(LoadProsody, ADurationThatIsNoNumberIsStoredAs100) {
  ProsodyConfig config;
  Lines messages;
  ASSERT_TRUE(ParseProsody(ProFile("a=oitenta\n", "", ""), config, messages));
  ASSERT_NE(config.FindDuration("a"), nullptr);
  EXPECT_EQ(*config.FindDuration("a"), 100);
}

TEST(LoadProsody, AFileThatCannotBeOpened) {
  TempDir dir;
  const std::string paths[] = {dir / "absent.pro", dir.path()};  // a directory is no file
  for (const std::string& path : paths) {
    ProsodyConfig config;
    Lines messages;
    EXPECT_FALSE(LoadProsody(path, config, messages)) << path;
    EXPECT_EQ(messages, AnsiLines({"Configuração da prosódia não foi achada"})) << path;
  }
  WriteFile(dir / "ok.pro", ProFile("a=80\n", "", "HERTZ=200\n"));
  ProsodyConfig config;
  Lines messages;
  EXPECT_TRUE(LoadProsody(dir / "ok.pro", config, messages));
  EXPECT_EQ(config.hertz, 200);
}

TEST(LoadProsody, TablesStopAtTheirCapacities) {
  std::string durations, keys, rules;
  for (int i = 0; i < 150; ++i) durations += "p" + std::to_string(i) + "=80\n";
  for (int i = 0; i < 1200; ++i) keys += "w" + std::to_string(i) + "=XX\n";
  for (int i = 0; i < 350; ++i) rules += "|XX|=555\n";
  // Lines beyond a capacity are still checked.
  ProsodyConfig config;
  Lines messages;
  ASSERT_TRUE(ParseProsody(ProFile(durations, keys, rules), config, messages)) << Joined(messages);
  EXPECT_EQ(config.durations.size(), kDurationCapacity);
  EXPECT_EQ(config.word_classes.size(), kWordClassCapacity);
  EXPECT_EQ(config.pattern_rules.size(), kPatternRuleCapacity);

  Lines late_error;
  EXPECT_FALSE(ParseProsody(ProFile(durations, keys, rules + "sem igual\n"), config, late_error));
  EXPECT_EQ(late_error, AnsiLines({"Configuração da prosódia: chave errada: SEM IGUAL"}));
}

// ---------------------------------------------------------------------------
// The diphone list

TEST(DiphoneList, TakesTheFirstTwoNamesOfEachLine) {
  TempDir dir;
  WriteFile(dir / "br4.dfn",
            "! the diphones of the database\r\n"
            "* comment\r\n"
            "; comment\r\n"
            "   ; a comment after blanks\r\n"
            "\r\n"
            "   \r\n"
            "_ a 1200 3400\r\n"
            "a\tr2 more names\r\n"
            "lh,a\r\n"
            "@ [\r\n"
            "E-_\r\n"
            "single\r\n"
            "A_b 100\r\n"  // one name: letters and "_" run together
            "r2 \\ \r\n"
            "x^ ]\r\n");
  DiphoneList list;
  ASSERT_TRUE(list.Load(dir / "br4.dfn"));
  EXPECT_EQ(list.size(), 7u);
  const struct {
    const char *first, *second;
    bool listed;
  } cases[] = {
      {"_", "a", true},   {"a", "r2", true},  {"lh", "a", true},  {"@", "[", true},   {"E", "_", true},
      {"e", "_", true},   {"LH", "A", true},  {"r2", "\\", true}, {"x^", "]", true},  {"a", "_", false},
      {"r2", "more", false}, {"single", "", false}, {"A_b", "100", false}, {"", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(list.Contains(c.first, c.second), c.listed) << c.first << "-" << c.second;

  EXPECT_FALSE(list.Load(dir / "absent.dfn"));
  EXPECT_FALSE(list.Load(dir.path()));
}

// ---------------------------------------------------------------------------
// Speaking factors

TEST(SpeakingFactors, RateAndPitchAreRealDivisionsHeldInRange) {
  const struct {
    int rate;
    double duration;
  } rates[] = {{0, 0.8}, {3, 0.6}, {5, 0.8 - 5 / 15.0}, {10, 0.8 - 10 / 15.0}, {11, 0.8 - 10 / 15.0}, {-4, 0.8}};
  for (const auto& r : rates) EXPECT_DOUBLE_EQ(DurationFactor(r.rate), r.duration) << r.rate;
  const struct {
    int pitch;
    double factor;
  } pitches[] = {{0, 1.0}, {11, 22 / 11.0}, {100, 111 / 11.0}, {5, 16 / 11.0}, {-3, 8 / 11.0}, {-11, 1 / 11.0}, {-50, 1 / 11.0}};
  for (const auto& p : pitches) EXPECT_DOUBLE_EQ(PitchFactor(p.pitch), p.factor) << p.pitch;
  const SpeakingFactors factors = MakeSpeakingFactors(3, 0);
  EXPECT_DOUBLE_EQ(factors.duration_factor, 0.6);
  EXPECT_DOUBLE_EQ(factors.pitch_factor, 1.0);
}

// ---------------------------------------------------------------------------
// Word classes

ProsodyConfig ConfigOf(const std::string& durations, const std::string& keys, const std::string& specs) {
  ProsodyConfig config;
  Lines messages;
  EXPECT_TRUE(ParseProsody(ProFile(durations, keys, specs), config, messages)) << Joined(messages);
  return config;
}

TEST(ClassifyWords, WordsPunctuationAndBoundaries) {
  const ProsodyConfig config = ConfigOf("", "o=AR\nde=PR\nà=PR\ne=CJ\nvocê=PN\n", "");
  struct Case {
    const char* text;  // UTF-8
    Lines lines;       // UTF-8
  };
  const Case cases[] = {
      {"", {"[--]"}},
      {" \t\r\n ", {"[--]"}},
      {"o gato de você.", {"[--]", "[AR]o", "[XX]gato", "[PR]de", "[PN]você", "[..].", "[--]"}},
      {"Olá, mundo!", {"[--]", "[XX]Olá", "[,,],", "[XX]mundo", "[!!]!", "[--]"}},
      {"então... sim?", {"[--]", "[XX]então", "[.-].", "[--]", "[XX]sim", "[??]?", "[--]"}},
      {"À casa E", {"[--]", "[PR]À", "[XX]casa", "[CJ]E"}},
      {"a..b", {"[--]", "[XX]a", "[.-].", "[--]", "[XX]b"}},
      {"fim.  ?", {"[--]", "[XX]fim", "[..].", "[--]", "[??]?", "[--]"}},
      {"guarda-chuva", {"[--]", "[XX]guarda", "[--]-", "[XX]chuva"}},
      {"x]y(z)", {"[--]", "[XX]x", "[]]]]", "[XX]y", "[((](", "[XX]z", "[))])"}},
      {"açúcar 3€", {"[--]", "[XX]açúcar", "[33]3", "[€€]€"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyWords(Ansi(c.text), config), AnsiLines(c.lines)) << c.text;
  }
}

// ---------------------------------------------------------------------------
// Patterns

TEST(AssignPatterns, TheFirstRuleMatchingThePreviousCurrentAndNextClassWins) {
  const ProsodyConfig config = ConfigOf("", "",
                                        "||..=631\n"     // the next class only
                                        "|XX|CJ=547\n"   // current and next
                                        "--|QU|=585\n"   // previous and current
                                        "AR|XX|XX=123\n" // all three
                                        "|CJ|=?72\n"
                                        "|..|=?11\n");
  struct Case {
    const char* name;
    Lines classes;
    Lines patterns;
  };
  const Case cases[] = {
      {"a statement",
       {"[--]", "[XX]casa", "[..].", "[--]"},
       {"555|", "631|casa", "111|.", "555|"}},
      {"each field",
       {"[--]", "[QU]onde", "[AR]o", "[XX]gato", "[XX]mia", "[CJ]e", "[XX]corre"},
       {"555|", "585|onde", "555|o", "123|gato", "547|mia", "772|e", "555|corre"}},
      {"an absent neighbour has no class", {"[QU]onde"}, {"555|onde"}},
      {"? before the first line is 5", {"[CJ]e"}, {"572|e"}},
      {"a line without brackets", {"casa", "[..]."}, {"631|casa", "111|."}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(AssignPatterns(c.classes, config), c.patterns) << c.name;
}

TEST(AssignPatterns, AnyEntriesRuleOrderAndTheQuestionMark) {
  const ProsodyConfig config = ConfigOf("", "",
                                        "|AR|=215\n"
                                        "|XX|=?73\n"
                                        "||=999\n"   // any class, after the particular ones
                                        "|XX|=111\n");  // never reached
  EXPECT_EQ(AssignPatterns({"[AR]o", "[XX]gato", "[PN]ele", "[XX]dorme"}, config),
            (Lines{"215|o", "573|gato", "999|ele", "973|dorme"}));
  // Without rules every line is 555.
  EXPECT_EQ(AssignPatterns({"[--]", "[XX]sim"}, ProsodyConfig{}), (Lines{"555|", "555|sim"}));
}

// ---------------------------------------------------------------------------
// Durations and pitch

// HERTZ 200; level 5 is 100 %, 6 is 110 %, 1 is 80 %, 0 gives no point.
ProsodyConfig TimingConfig() {
  return ConfigOf("k=80\ns=120\nt=101\nq=221\n__=150\n_,=200\n", "",
                  "HERTZ=200\nTABHERTZ=0,80,85,90,95,100,110,120,130,140\n");
}

struct TimingCase {
  const char* name;
  int rate, pitch;
  Lines phonemes;  // UTF-8 ("¨" is the rule file's marker)
  Lines lines;
};

void CheckTimings(const std::vector<TimingCase>& cases, const DiphoneList& diphones) {
  const ProsodyConfig config = TimingConfig();
  for (const TimingCase& c : cases) {
    EXPECT_EQ(TimePhonemes(AnsiLines(c.phonemes), config, diphones, MakeSpeakingFactors(c.rate, c.pitch)),
              AnsiLines(c.lines))
        << c.name;
  }
}

TEST(TimePhonemes, DurationsWithTheFactorsAndTheWordsLength) {
  const std::vector<TimingCase> cases = {
      {"a word: first, stressed and last points; the stress lengthens to the end", 0, 0,
       {";565|casa", "k", ">a", "z", "@", ""},
       {";casa", "k 64 50 200", "a 116 80 220", "z 116", "@ 116 50 200", ""}},
      {"rate 0 and factor 145: 100 ms last 116 ms", 0, 0, {";555|a", ">a", ""}, {";a", "a 116 80 200", ""}},
      {"rate 3: DurationFactor 0.6", 3, 0, {";555|ks", "k", "s", ""}, {";ks", "k 48 50 200", "s 72", ""}},
      {"the hundredths are cut, not rounded: 101 x 100 x 0.8 = 8080", 0, 0, {";555|t", "t", ""},
       {";t", "t 80 50 200", ""}},
      {"rounded before the cut: 221 x 145 x 11/15 = 23499.67", 1, 0, {";555|q", ">q", ""},
       {";q", "q 235 80 200", ""}},
      {"a word of more than 13 characters: 80 % before the stress", 0, 0,
       {";555|paralelepipedo", "s", ">s", "s", ""},
       {";paralelepipedo", "s 76 50 200", "s 139 80 200", "s 139 50 200", ""}},
      {"a word of 10 to 13 characters: 90 %", 0, 0, {";555|abcdefghi", "s", ">s", ""},
       {";abcdefghi", "s 86 50 200", "s 139 80 200", ""}},
      {"a word of 9 characters keeps its durations", 0, 0, {";555|abcdefgh", "s", ""},
       {";abcdefgh", "s 96 50 200", ""}},
      {"a phoneme the file lacks lasts 100", 0, 0, {";555|z", "z", ""}, {";z", "z 80 50 200", ""}},
      {"¨ after > and alone: the factor returns to 100", 0, 0, {";565|abc", ">¨a", "¨b", "c", ""},
       {";abc", "a 116 80 220", "b 80", "c 80 50 200", ""}},
      {"an empty line ends the lengthening", 0, 0, {";555|a", ">a", "", ";555|b", "b", ""},
       {";a", "a 116 80 200", "", ";b", "b 80 50 200", ""}},
  };
  CheckTimings(cases, DiphoneList());
}

TEST(TimePhonemes, PausesTakeTheFactorsAndTheFirstPoint) {
  const std::vector<TimingCase> cases = {
      {"the utterance boundary", 0, 0, {";555|", "__", ""}, {";", "_ 120 50 200", ""}},
      {"a comma", 3, 0, {";655|,", "_,", ""}, {";,", "_ 120 50 220", ""}},
      {"_ alone is 100", 0, 0, {";555|x", "_", ""}, {";x", "_ 80 50 200", ""}},
      {"_ and its own duration", 0, 0, {";555|x", "_ 50", "_ 500", ""}, {";x", "_ 40 50 200", "_ 400", ""}},
      {"a pause the file lacks, or a duration that is no number", 0, 0, {";555|x", "_?", "_ x", "_ -5", ""},
       {";x", "_ 80 50 200", "_ 80", "_ 80", ""}},
      {"after the stress a pause is lengthened too", 0, 0, {";555|x", ">k", "_,", ""},
       {";x", "k 92 80 200", "_ 232 50 200", ""}},
  };
  CheckTimings(cases, DiphoneList());
}

TEST(TimePhonemes, PitchPointsWithPitchFactor) {
  const std::vector<TimingCase> cases = {
      {"HERTZ 200, level 100 %, pitch 0: 200 Hz", 0, 0, {";555|k", "k", ""}, {";k", "k 64 50 200", ""}},
      {"pitch 5: x 16/11", 0, 5, {";565|ka", "k", ">a", ""}, {";ka", "k 64 50 290", "a 116 80 320", ""}},
      {"pitch 1: 21818.18 rounds down", 0, 1, {";555|k", "k", ""}, {";k", "k 64 50 218", ""}},
      {"pitch -11 is held at -10", 0, -11, {";555|k", "k", ""}, {";k", "k 64 50 18", ""}},
      {"pitch 11: x 22/11, no bound at 10", 0, 11, {";555|k", "k", ""}, {";k", "k 64 50 400", ""}},
      {"pitch 100: x 111/11", 0, 100, {";555|k", "k", ""}, {";k", "k 64 50 2018", ""}},
      {"a point above 8000 Hz is held there", 0, 1000, {";595|ka", "k", ">a", ""},
       {";ka", "k 64 50 8000", "a 116 80 8000", ""}},
      {"a level of 0 gives no point, and the stage still moves on", 0, 0, {";015|kak", "k", ">a", "k", ""},
       {";kak", "k 64", "a 116 80 160", "k 92 50 200", ""}},
      {"the stressed phoneme first: no first point", 0, 0, {";565|ak", ">a", "k", ""},
       {";ak", "a 116 80 220", "k 92 50 200", ""}},
      {"the stressed phoneme last: no third point", 0, 0, {";561|ka", "k", ">a", ""},
       {";ka", "k 64 50 200", "a 116 80 220", ""}},
      {"no stress: the first point only", 0, 0, {";561|kak", "k", "a", "k", ""},
       {";kak", "k 64 50 200", "a 80", "k 64", ""}},
      {"the list's end is the word's end", 0, 0, {";565|ka", "k", ">a"}, {";ka", "k 64 50 200", "a 116 80 220"}},
  };
  CheckTimings(cases, DiphoneList());
}

TEST(TimePhonemes, OddLinesNeitherCrashNorSpeak) {
  const std::vector<TimingCase> cases = {
      {"odd headers, markers alone, blanks", 0, 0,
       {";", ";abc", ">", "¨", ";12|x", "_ abc", " ", "xyz", "¨", ">¨", "a ", ""},
       {";", ";", ";x", "_ 80 50 160", "xyz 80", "a 116 80 170", ""}},
      {"a pattern that is no digits gives no points", 0, 0, {";abc|k", "k", ">k", "k", ""},
       {";k", "k 64", "k 92", "k 92", ""}},
      {"a name ends at a blank; a control byte in a word becomes a blank", 0, 0,
       {";555|x\ty", "k s 50", "_, 9", ""},
       {";x y", "k 64 50 200", "_ 80", ""}},
      {"phonemes before any header", 0, 0, {"k", ">a", ""}, {"k 64 50 200", "a 116 80 200", ""}},
      {"nothing", 0, 0, {}, {}},
  };
  CheckTimings(cases, DiphoneList());
}

// ---------------------------------------------------------------------------
// Bridges

DiphoneList ListOf(const Lines& pairs) {
  DiphoneList list;
  for (const std::string& pair : pairs) list.AddLine(pair);
  list.Sort();
  return list;
}

TEST(BridgeDiphone, PairsFoundRepairedAndLeftAlone) {
  struct Case {
    const char* name;
    Lines listed;
    const char *previous, *current;
    const char* bridge;
  };
  const Case cases[] = {
      {"listed", {"a b"}, "a", "b", ""},
      {"listed in another case", {"A B"}, "a", "b", ""},
      {"y between", {"a y", "y t", "a _", "_ t"}, "a", "t", "y 50"},
      {"_ between when y would miss a pair", {"a y", "a _", "_ t"}, "a", "t", "_ 50"},
      {"r2 prefers a pause", {"r2 _", "_ k", "r2 y", "y k"}, "r2", "k", "_ 50"},
      {"r2 takes y when the pause misses a pair", {"r2 _", "r2 y", "y k"}, "r2", "k", "y 50"},
      {"nothing would help: left alone", {"a y"}, "a", "t", ""},
      {"an empty list: left alone", {}, "a", "t", ""},
      {"no current phoneme", {"a y", "y _"}, "a", "", ""},
      {"no previous phoneme", {"a y", "y _"}, "", "a", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BridgeDiphone(c.previous, c.current, ListOf(c.listed)), c.bridge) << c.name;
  }
}

TEST(TimePhonemes, BridgesLookAcrossWordsAndEmptyLines) {
  const DiphoneList list = ListOf({"_ p", "p a", "a y", "y t", "t a", "a _", "_ _"});
  const std::vector<TimingCase> cases = {
      {"the last phoneme of one word and the first of the next", 0, 0,
       {";555|pa", "p", ">a", "", ";555|ta", "t", "a", "", ";555|", "__", ""},
       {";pa", "p 80 50 200", "a 116 80 200", "", ";ta", "y 50", "t 80 50 200", "a 80", "", ";",
        "_ 120 50 200", ""}},
      {"a pair nothing repairs is left alone", 0, 0, {";555|ta", "t", ""}, {";ta", "t 80 50 200", ""}},
  };
  CheckTimings(cases, list);
  // "e um": y ends one word and un begins the next, y-un is missing. A y
  // between would only make y-y and then the same missing y-un, so the
  // pause bridges them; a previous phoneme forgotten at the header would
  // have left the pair unrepaired.
  const DiphoneList nasal = ListOf({"_ y", "y y", "y _", "_ un", "un _", "_ _"});
  CheckTimings({{"y before un, across the word's end and the next header", 0, 0,
                 {";555|e", "y", "", ";555|um", "un", ""},
                 {";e", "y 80 50 200", "", ";um", "_ 50", "un 80 50 200", ""}}},
               nasal);
}

// ---------------------------------------------------------------------------
// Our prosody file

const char* const kBr4Phonemes[] = {"_", "a", "@", "b", "d",  "e",  "ee", "en", "f", "g", "h",  "i", "in",
                                    "j", "k", "l", "lh", "m", "m2", "n",  "nh", "o", "on", "oo", "p", "r",
                                    "r2", "rr", "s", "s2", "t", "u", "un", "v", "w", "x", "y", "z", "an"};
const char* const kPauses[] = {"__", "_,", "_:", "_;", "_.", "_(", "_)", "_!", "_?"};

ProsodyConfig LoadOurFile() {
  ProsodyConfig config;
  Lines messages;
  EXPECT_TRUE(LoadProsody(std::string(MORVENTA_DATA_DIR) + "/marel/portug.pro", config, messages));
  EXPECT_TRUE(messages.empty()) << Joined(messages);
  return config;
}

TEST(PortugPro, LoadsWithoutAMessageAndTimesEveryPhoneme) {
  const ProsodyConfig config = LoadOurFile();
  for (const char* phoneme : kBr4Phonemes) {
    const int* ms = config.FindDuration(phoneme);
    ASSERT_NE(ms, nullptr) << phoneme;
    EXPECT_GT(*ms, 20) << phoneme;
    EXPECT_LT(*ms, 200) << phoneme;
  }
  for (const char* pause : kPauses) EXPECT_NE(config.FindDuration(pause), nullptr) << pause;
  // Stressed phonemes always get a point: no rule's stress digit is a silent level.
  ASSERT_FALSE(config.pattern_rules.empty());
  for (const PatternRule& rule : config.pattern_rules) {
    for (size_t i = 1; i < 3; ++i) EXPECT_GT(config.tab_hertz[rule.pattern[i] - '0'], 0) << rule.pattern;
    if (rule.pattern[0] != '?') {
      EXPECT_GT(config.tab_hertz[rule.pattern[0] - '0'], 0) << rule.pattern;
    }
  }
  const struct {
    const char *word, *word_class;
  } classes[] = {{"o", "AR"}, {"umas", "AR"}, {"de", "PR"},  {"às", "PR"},    {"e", "CJ"},
                 {"porém", "CJ"}, {"você", "PN"}, {"NÓS", "PN"}, {"quem", "QU"}, {"casa", ""}};
  for (const auto& c : classes) EXPECT_EQ(config.FindWordClass(Ansi(c.word)), c.word_class) << c.word;
}

TEST(PortugPro, StatementQuestionAndListIntonation) {
  const ProsodyConfig config = LoadOurFile();
  struct Case {
    const char* text;
    Lines patterns;
  };
  const Case cases[] = {
      // A statement falls on its last word.
      {"O gato dorme.", {"555|", "676|O", "565|gato", "631|dorme", "111|.", "555|"}},
      // A yes/no question rises on its last word and stays up.
      {"Você vem?", {"555|", "676|Você", "497|vem", "777|?", "555|"}},
      // A question word opens its question high.
      {"Onde fica?", {"555|", "585|Onde", "497|fica", "777|?", "555|"}},
      // Every item of a list rises but the last, which falls.
      {"pão, leite e café.",
       {"555|", "547|pão", "755|,", "547|leite", "755|e", "631|café", "111|.", "555|"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AssignPatterns(ClassifyWords(Ansi(c.text), config), config), AnsiLines(c.patterns)) << c.text;
  }
}

TEST(PortugPro, AStatementTimed) {
  const ProsodyConfig config = LoadOurFile();
  // "Casa." as the stages hand it over: its patterns, then WordsToPhonemes.
  EXPECT_EQ(AssignPatterns(ClassifyWords("Casa.", config), config), (Lines{"555|", "631|Casa", "111|.", "555|"}));
  const Lines phonemes = {";555|", "__", "", ";631|Casa", "k", ">a", "z", "@", "", ";111|.", "_.", "",
                          ";555|", "__", "", "__"};
  // HERTZ 210: level 5 (100 %) is 210 Hz, 6 is 222, 3 is 189, 1 is 163.
  EXPECT_EQ(TimePhonemes(phonemes, config, DiphoneList(), MakeSpeakingFactors(0, 0)),
            (Lines{";", "_ 120 50 210", "", ";Casa", "k 72 50 222", "a 121 80 189", "z 98", "@ 81 50 163", "",
                   ";.", "_ 280 50 163", "", ";", "_ 120 50 210", "", "_ 120"}));
}

}  // namespace
}  // namespace morventa
