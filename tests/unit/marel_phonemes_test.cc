// The Marel voice's letters to phonemes: annotated words through exceptions,
// stress and rules into phoneme lines, the linking of a final r or s to the
// next word's vowel, and our Brazilian data for the br4 database (rules,
// exceptions and diphone list) checked against each other and against words.
#include "speech/marel/phonemes.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "base/text_rules.h"
#include "tests/unit/diphone_fixtures.h"

namespace morventa {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

const std::string kDataDir = std::string(MORVENTA_DATA_DIR) + "/marel";

std::vector<std::string> Ansi(const std::vector<std::string>& utf8_lines) {
  std::vector<std::string> lines;
  for (const std::string& line : utf8_lines) lines.push_back(morventa::Ansi(line));
  return lines;
}

// ---------------------------------------------------------------- the engine

TEST(WordsToPhonemes, AnnotatedWordsBecomePhonemeLines) {
  TempDir dir;
  WriteFile(dir / "rules.nrl",
            "(C)=k|\n(K)=k|\n(A)=a|\n(S)=z|\n(Z)=z|\n(O)=o|\n(M)=m|\n(R)%=r2|\n(R)=r|\n"
            "(E)=e|\n" + morventa::Ansi("(É)=ee|\n") + "(F)=f|\n(U)=u|\n(L)=l|\n");
  WriteFile(dir / "words.exc", "casa=kaza\n");
  RuleSet rules(RuleVariant::kMarel);
  ExceptionTable exceptions(RuleVariant::kMarel);
  ASSERT_TRUE(rules.LoadRules(dir / "rules.nrl"));
  ASSERT_TRUE(exceptions.LoadExceptions(dir / "words.exc"));

  struct Case {
    const char* what;
    std::vector<std::string> words;  // UTF-8
    std::vector<std::string> lines;  // UTF-8
  };
  const Case cases[] = {
      {"an exception's pronunciation takes the stress and the rules",
       {"215|casa"},
       {";215|casa", "k", ">a", "z", "a", "", "__"}},
      {"a plural finds the singular's exception",
       {"215|casas"},
       {";215|casas", "k", ">a", "z", "a", "z", "", "__"}},
      {"the word is upper-cased, accents too, for the rules",
       {"555|café"},
       {";555|café", "k", "a", "f", ">ee", "", "__"}},
      {"function words and two-letter words are unstressed",
       {"555|com", "555|os", "555|cal"},
       {";555|com", "k", "o", "m", "", ";555|os", "o", "z", "", ";555|cal", "k", ">a", "l", "",
        "__"}},
      {"an empty word is an utterance boundary",
       {"555|"},
       {";555|", "__", "", "__"}},
      {"punctuation is a pause, a blank nothing",
       {"555|,", "555|?", "555|.", "555| "},
       {";555|,", "_,", ";555|?", "_?", ";555|.", "_.", ";555| ", "__"}},
      {"a line too short for a word",
       {"55"},
       {";55", "__", "", "__"}},
      {"a final r2 links to the next word's vowel",
       {"555|mar", "555|azul"},
       {";555|mar", "m", ">a", "r", "", ";555|azul", "a", "z", ">u", "l", "", "__"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WordsToPhonemes(Ansi(c.words), rules, exceptions), Ansi(c.lines)) << c.what;
  }
}

TEST(WordsToPhonemes, FunctionWords) {
  struct Case {
    const char* word;  // UTF-8, upper case
    bool function;
  };
  const Case cases[] = {
      {"", true},     {"A", true},      {"DE", true},    {"É", true},    {"POR", true},
      {"DAS", true},  {"DOS", true},    {"COM", true},   {"NÃO", true},  {"SIM", true},
      {"QUE", false}, {"PORTA", false}, {"NAO", false},  {"COMO", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsFunctionWord(morventa::Ansi(c.word)), c.function) << c.word;
  }
}

TEST(LinkSandhi, FinalRAndSBeforeAVowelSound) {
  struct Case {
    const char* what;
    std::vector<std::string> before;  // UTF-8
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"r2 before a stressed vowel",
       {";555|mar", "m", ">a", "r2", "", ";555|alto", ">a", "w", "t", "u", ""},
       {";555|mar", "m", ">a", "r", "", ";555|alto", ">a", "w", "t", "u", ""}},
      {"s2 before an unlengthened vowel",
       {";555|os", "u", "s2", "", ";555|e", "¨i", ""},
       {";555|os", "u", "z", "", ";555|e", "¨i", ""}},
      {"s2 before both marks and before the glides",
       {";555|as", "@", "s2", "", ";555|x", ">¨o", "", ";555|as", "@", "s2", "", ";555|y", "y", "",
        ";555|os", "u", "s2", "", ";555|w", "w", ""},
       {";555|as", "@", "z", "", ";555|x", ">¨o", "", ";555|as", "@", "z", "", ";555|y", "y", "",
        ";555|os", "u", "z", "", ";555|w", "w", ""}},
      {"the reduced a is a vowel too",
       {";555|falar", "f", "a", "l", ">a", "r2", "", ";555|a", "¨@", ""},
       {";555|falar", "f", "a", "l", ">a", "r", "", ";555|a", "¨@", ""}},
      {"no link before a consonant, a pause or the end",
       {";555|mar", "m", "a", "r2", "", ";555|de", "d", "j", "i", "", ";555|mas", "m", "a", "s2",
        "", ";555|,", "_,", ";555|mar", "m", "a", "r2", "", ";555|", "__", "", "__"},
       {";555|mar", "m", "a", "r2", "", ";555|de", "d", "j", "i", "", ";555|mas", "m", "a", "s2",
        "", ";555|,", "_,", ";555|mar", "m", "a", "r2", "", ";555|", "__", "", "__"}},
      {"only a word's last phoneme links",
       {";555|xr", "r2", "x", "", ";555|a", "a", ""},
       {";555|xr", "r2", "x", "", ";555|a", "a", ""}},
      {"a header with nothing after it",
       {";555|mar", "m", "a", "r2", "", ";555| "},
       {";555|mar", "m", "a", "r2", "", ";555| "}},
  };
  for (const Case& c : cases) {
    PhonemeList phonemes = Ansi(c.before);
    LinkSandhi(phonemes);
    EXPECT_EQ(phonemes, Ansi(c.after)) << c.what;
  }
}

// ---------------------------------------------------------------- our data

const std::set<std::string>& Br4Phonemes() {
  static const std::set<std::string> set = {
      "_", "a",  "@",  "b", "d",  "e", "ee", "en", "f",  "g",  "h", "i",  "in",
      "j", "k",  "l",  "lh", "m", "m2", "n", "nh", "o",  "on", "oo", "p", "r",
      "r2", "rr", "s", "s2", "t", "u",  "un", "v", "w",  "x",  "y",  "z", "an"};
  return set;
}

// The diphone list as the voice reads it: the first two names of each line
// that is not empty or a comment.
std::set<std::pair<std::string, std::string>> ReadDiphones(const std::string& path) {
  auto is_name_char = [](char c) {
    return IsAsciiLetter(static_cast<unsigned char>(c)) ||
           std::string_view("@[\\]^_2").find(c) != std::string_view::npos;
  };
  std::set<std::pair<std::string, std::string>> pairs;
  std::istringstream in(ReadFile(path));
  std::string line;
  while (std::getline(in, line)) {
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || std::string_view("!*;").find(trimmed[0]) != std::string_view::npos) continue;
    std::vector<std::string> names;
    size_t i = 0;
    while (i < trimmed.size() && names.size() < 2) {
      while (i < trimmed.size() && !is_name_char(trimmed[i])) ++i;
      size_t start = i;
      while (i < trimmed.size() && is_name_char(trimmed[i])) ++i;
      if (i > start) names.push_back(trimmed.substr(start, i - start));
    }
    if (names.size() == 2) pairs.emplace(names[0], names[1]);
  }
  return pairs;
}

// A phoneme line without the stress and no-lengthening marks.
std::string PhonemeName(std::string_view line) {
  while (!line.empty() && (line.front() == '>' || line.front() == '\xA8')) line.remove_prefix(1);
  return std::string(line);
}

class MarelData : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rules_.LoadRules(kDataDir + "/portug.nrl"));
    ASSERT_TRUE(exceptions_.LoadExceptions(kDataDir + "/portug.exc"));
    diphones_ = ReadDiphones(kDataDir + "/portug.dfn");
  }

  // The phoneme lines of one utterance's words, a word's lines joined by
  // blanks and the words by " | "; UTF-8.
  std::string Say(const std::string& utf8_words) {
    std::vector<std::string> annotated;
    std::istringstream words(morventa::Ansi(utf8_words));
    std::string word;
    while (words >> word) annotated.push_back("555|" + word);
    std::vector<std::string> spoken;
    for (const std::string& line : WordsToPhonemes(annotated, rules_, exceptions_)) {
      if (!line.empty() && line[0] == ';') {
        spoken.emplace_back();
      } else if (!line.empty() && line != "__") {
        if (!spoken.back().empty()) spoken.back() += ' ';
        spoken.back() += line;
      }
    }
    std::string out;
    for (const std::string& said : spoken) out += (out.empty() ? "" : " | ") + said;
    return AnsiToUtf8(out);
  }

  struct Case {
    const char* word;  // UTF-8
    const char* phonemes;
  };

  // The word's phoneme lines, and each pair it asks of the database, pauses
  // around it included, in the diphone list.
  void ExpectSaid(const char* word, const char* phonemes) {
    EXPECT_EQ(Say(word), phonemes) << word;
    std::istringstream said(morventa::Ansi(phonemes));
    std::string previous = "_", phoneme;
    while (said >> phoneme) {
      phoneme = PhonemeName(phoneme);
      EXPECT_TRUE(diphones_.count({previous, phoneme})) << word << ": " << previous << "-" << phoneme;
      previous = phoneme;
    }
    EXPECT_TRUE(diphones_.count({previous, "_"})) << word << ": " << previous << "-_";
  }

  RuleSet rules_{RuleVariant::kMarel};
  ExceptionTable exceptions_{RuleVariant::kMarel};
  std::set<std::pair<std::string, std::string>> diphones_;
};

TEST_F(MarelData, FilesAreWellFormed) {
  // Every rule line has its four fields whole: nothing the reader would cut
  // or leave empty, and no output longer than the 11 characters applied.
  std::istringstream rules(ReadFile(kDataDir + "/portug.nrl"));
  std::string line;
  size_t count = 0;
  while (std::getline(rules, line)) {
    if (line.empty() || line[0] == ';') continue;
    ++count;
    const size_t open = line.find('('), close = line.find(')'), equals = line.find('='),
                 bar = line.find('|', equals == std::string::npos ? 0 : equals);
    ASSERT_TRUE(open != std::string::npos && close > open && equals > close && bar != std::string::npos &&
                bar >= equals && bar == line.size() - 1)
        << line;
    EXPECT_LE(open, kRuleFieldLimit) << line;
    EXPECT_GE(close - open - 1, 1u) << line;
    EXPECT_LE(close - open - 1, kRuleFieldLimit) << line;
    EXPECT_LE(equals - close - 1, kRuleFieldLimit) << line;
    EXPECT_LE(bar - equals - 1, 11u) << line;
    const std::string output = line.substr(equals + 1, bar - equals - 1);
    EXPECT_FALSE(!output.empty() && output.back() == '&') << "an empty phoneme would end the word: " << line;
  }
  EXPECT_EQ(rules_.rule_count(), count);

  // Exceptions: one word=pronunciation a line, already upper case.
  std::istringstream exceptions(ReadFile(kDataDir + "/portug.exc"));
  count = 0;
  while (std::getline(exceptions, line)) {
    ++count;
    const size_t equals = line.find('=');
    ASSERT_NE(equals, std::string::npos) << line;
    EXPECT_GT(equals, 0u) << line;
    EXPECT_LT(equals + 1, line.size()) << line;
    EXPECT_EQ(UpperText(line), line) << line;
    EXPECT_EQ(line.find(' '), std::string::npos) << line;
  }
  EXPECT_EQ(exceptions_.size(), count);
  EXPECT_FALSE(diphones_.empty());
}

TEST_F(MarelData, EveryPhonemeTheRulesWriteIsBr4sAndInTheDiphoneList) {
  std::set<std::string> listed;
  for (const auto& [first, second] : diphones_) {
    listed.insert(first);
    listed.insert(second);
    EXPECT_TRUE(Br4Phonemes().count(first) && Br4Phonemes().count(second)) << first << "-" << second;
  }
  for (const std::string& phoneme : Br4Phonemes()) EXPECT_TRUE(listed.count(phoneme)) << phoneme;

  for (int c = 32; c < 256; ++c) {
    for (const LetterRule& rule : rules_.RulesFor(static_cast<unsigned char>(c))) {
      std::istringstream parts(rule.output);
      std::string part;
      while (std::getline(parts, part, '&')) {
        const std::string name = PhonemeName(part);
        EXPECT_TRUE(Br4Phonemes().count(name))
            << "(" << rule.center << ")=" << AnsiToUtf8(rule.output) << " writes " << name;
      }
    }
  }
}

TEST_F(MarelData, Words) {
  const Case cases[] = {
      // c, ç, ch, qu; the reduced final a; s between vowels
      {"casa", "k >a z ¨@"},
      {"caça", "k >a s ¨@"},
      {"chave", "x >a v ¨i"},
      {"queijo", "k >e y j ¨u"},
      {"quando", "k w >an d ¨u"},
      // g, gu, gü (and the ü the exceptions give back to frequente)
      {"gente", "j >en t x ¨i"},
      {"guerra", "g >ee rr ¨@"},
      {"água", ">a g w ¨@"},
      {"linguiça", "l in g w >i s ¨@"},
      {"frequente", "f r e k w >en t x ¨i"},
      // ss, sc, voiced s, coda s
      {"pássaro", "p >a s a r ¨u"},
      {"nascer", "n a s >e r2"},
      {"mesmo", "m >e z m ¨u"},
      {"festa", "f >ee s2 t ¨@"},
      // x: ex- before a vowel and a consonant, initial, after a diphthong,
      // final, and the learned readings of the exceptions
      {"exemplo", "e z >en m2 p l ¨u"},
      {"texto", "t >e s2 t ¨u"},
      {"xícara", "x >i k a r ¨@"},
      {"caixa", "k >a y x ¨@"},
      {"tórax", "t >oo r a k i s2"},
      {"táxi", "t >a k i s i"},
      {"próximo", "p r >oo s i m ¨u"},
      // t and d before an i sound; the final unstressed e and o
      {"cidade", "s i d >a d j ¨i"},
      {"leite", "l >e y t x ¨i"},
      {"tarde", "t >a r2 d j ¨i"},
      {"tio", "t x >i ¨u"},
      // nasal vowels and diphthongs
      {"amanhã", "a m an nh >an"},
      {"pão", "p >an w"},
      {"mãe", "m >an y"},
      {"lições", "l i s >on y s2"},
      {"bem", "b >en y"},
      {"também", "t an m2 b >en y"},
      {"falam", "f >a l an w"},
      {"jardim", "j a r2 d j >in"},
      {"campo", "k >an m2 p ¨u"},
      {"algum", "a w g >un"},
      // lh, nh, final l
      {"filho", "f >i lh ¨u"},
      {"sol", "s >oo w"},
      {"papel", "p a p >ee w"},
      {"nível", "n >i v e w"},
      // h silent, and the h of borrowed words
      {"hoje", ">o j ¨i"},
      {"hobby", "h >oo b i"},
      // r: strong, tap, coda
      {"carro", "k >a rr ¨u"},
      {"caro", "k >a r ¨u"},
      {"rato", "rr >a t ¨u"},
      {"honra", ">on rr ¨@"},
      {"porta", "p >oo r2 t ¨@"},
      // glides and hiatus
      {"pai", "p >a y"},
      {"praia", "p r >a y ¨@"},
      {"sair", "s a >i r2"},
      {"rainha", "rr a >in nh ¨@"},
      {"aqui", "a k >i"},
      {"falou", "f a l >o"},
      // the i Brazilians put into clusters
      {"advogado", "a d j i v o g >a d ¨u"},
      {"pneu", "p i n >e w"},
      // open and closed e and o the spelling does not show
      {"escola", "i s2 k >oo l ¨@"},
      {"janela", "j a n >ee l ¨@"},
      {"agora", "a g >oo r ¨@"},
      {"nossa", "n >oo s ¨@"},
      {"olhos", ">oo lh ¨u s2"},
      {"senhor", "s en nh >o r2"},
      {"melhor", "m e lh >oo r2"},
      {"homem", ">on m en y"},
      {"você", "v o s >e"},
      {"porque", "p u r2 k >i"},
      // accents; unstressed clitics
      {"café", "k a f >ee"},
      {"luz", "l >u s2"},
      {"é", "ee"},
      {"de", "d j ¨i"},
      {"o", "¨u"},
  };
  for (const Case& c : cases) ExpectSaid(c.word, c.phonemes);
}

TEST_F(MarelData, AStressedVowelBeforeMOrNIsNasal) {
  const Case cases[] = {
      // the stressed vowel of a word ending in a, e, o (s, m) before m or n
      {"cama", "k >an m ¨@"},
      {"banana", "b a n >an n ¨@"},
      {"semana", "s e m >an n ¨@"},
      {"ano", ">an n ¨u"},
      {"anos", ">an n ¨u s2"},
      {"Roma", "rr >on m ¨@"},
      {"cena", "s >en n ¨@"},
      {"problema", "p r o b l >en m ¨@"},
      {"menino", "m e n >in n ¨u"},
      {"uma", ">un m ¨@"},
      {"telefone", "t e l e f >on n ¨i"},
      {"chamam", "x >an m an w"},
      {"comem", "k >on m en y"},
      // before nh every vowel is nasal; í and ú before m or n
      {"sonho", "s >on nh ¨u"},
      {"banheiro", "b an nh >e y r ¨u"},
      {"mínimo", "m >in n i m ¨u"},
      {"único", ">un n i k ¨u"},
      // muito and its forms: the nasal u before the glide
      {"muito", "m >un y t ¨u"},
      {"muitas", "m >un y t ¨@ s2"},
  };
  for (const Case& c : cases) ExpectSaid(c.word, c.phonemes);
}

TEST_F(MarelData, VowelsBeforeMOrNThatStayOral) {
  const Case cases[] = {
      // before the stress
      {"camisa", "k a m >i z ¨@"},
      {"animal", "a n i m >a w"},
      // after a written accent: the stress is elsewhere
      {"página", "p >a j i n ¨@"},
      {"máximo", "m >a s i m ¨u"},
      {"ótimo", ">oo t x i m ¨u"},
      {"fenômeno", "f e n >on m e n ¨u"},
      {"plátano", "p l >a t a n ¨u"},
      // a final stressed vowel after the nasal consonant
      {"cafuné", "k a f u n >ee"},
  };
  for (const Case& c : cases) ExpectSaid(c.word, c.phonemes);
}

TEST_F(MarelData, PluralsThatOpenTheStressedO) {
  const Case cases[] = {
      {"novo", "n >o v ¨u"},
      {"novos", "n >oo v ¨u s2"},
      {"ovos", ">oo v ¨u s2"},
      {"olhos", ">oo lh ¨u s2"},
      {"corpos", "k >oo r2 p ¨u s2"},
      {"famosos", "f a m >oo z ¨u s2"},
      {"postos", "p >oo s2 t ¨u s2"},
      {"poços", "p >oo s ¨u s2"},
      // the closed ones
      {"bolos", "b >o l ¨u s2"},
      {"gostos", "g >o s2 t ¨u s2"},
      {"esposos", "i s2 p >o z ¨u s2"},
      {"bolsos", "b >o w s ¨u s2"},
      {"diálogos", "d j i >a l o g ¨u s2"},
  };
  for (const Case& c : cases) ExpectSaid(c.word, c.phonemes);
}

TEST_F(MarelData, WordsLinkAcrossTheirBoundary) {
  struct Linked {
    const char* words;  // UTF-8
    const char* phonemes;
  };
  const Linked cases[] = {
      {"mar azul", "m >a r | a z >u w"},
      {"os olhos", "¨u z | >oo lh ¨u s2"},
      {"luz acesa", "l >u z | a s >e z ¨@"},
      {"as casas", "¨@ s2 | k >a z ¨@ s2"},
      {"falar bem", "f a l >a r2 | b >en y"},
      {"falar a verdade", "f a l >a r | ¨@ | v e r2 d >a d j ¨i"},
  };
  for (const Linked& c : cases) EXPECT_EQ(Say(c.words), c.phonemes) << c.words;
}

// Every pair of phonemes the corpus's words ask of the database, a pause
// before and after each word included, is in the diphone list: the voice
// bridges a missing pair with a glide or a pause, which a listener hears.
TEST_F(MarelData, TheCorpusNeedsNoDiphoneTheListLacks) {
  const std::string corpus_dir = std::string(MORVENTA_DATA_DIR) + "/corpus";
  DIR* dir = opendir(corpus_dir.c_str());
  ASSERT_NE(dir, nullptr) << corpus_dir;
  std::set<std::string> words;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() < 4 || name.substr(name.size() - 4) != ".txt") continue;
    const std::string text = morventa::Ansi(ReadFile(corpus_dir + "/" + name));
    std::string word;
    for (const char c : text + " ") {
      if (IsTextLetter(static_cast<unsigned char>(c))) {
        word += c;
      } else if (!word.empty()) {
        words.insert(UpperText(word));
        word.clear();
      }
    }
  }
  closedir(dir);
  ASSERT_GT(words.size(), 500u);

  std::map<std::pair<std::string, std::string>, std::string> missing;  // pair, a word that asks for it
  for (const std::string& word : words) {
    std::vector<std::string> names = {"_"};
    for (const std::string& line : WordsToPhonemes({"555|" + word}, rules_, exceptions_)) {
      if (!line.empty() && line[0] != ';' && line != "__") names.push_back(PhonemeName(line));
    }
    names.push_back("_");
    for (size_t i = 1; i < names.size(); ++i) {
      if (!diphones_.count({names[i - 1], names[i]})) missing.emplace(std::make_pair(names[i - 1], names[i]), word);
    }
  }
  for (const auto& [pair, word] : missing) {
    ADD_FAILURE() << pair.first << "-" << pair.second << " (" << AnsiToUtf8(word) << ")";
  }
}

}  // namespace
}  // namespace morventa
