// TranscribeText: from Portuguese text to the diphone voice's phonetic string.
#include "speech/diphone/transcription.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/text_encoding.h"
#include "tests/unit/diphone_fixtures.h"

namespace morventa {
namespace {

using testing::TempDir;
using testing::WriteFile;

// Lower-case outputs for a few letters, so the stress mark shows as an
// upper-case vowel; every other letter falls to its spelled default.
constexpr std::string_view kRules =
    "; fixture rules\n"
    "(C)=k|\n(A)=a|\n(SS)=s|\n(S)=s|\n(P)=p|\n(E)=e|\n(L)=l|\n(O)=o|\n(M)=m|\n(R)=r|\n"
    "(X)=abcdefghijklmn|\n";

class TranscribeTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "regras.rgr", kRules);
    WriteFile(dir_ / "portug.exc", "mesa=meza\n");
    ASSERT_TRUE(transcriber_.LoadRules(dir_ / "regras.rgr"));
    ASSERT_TRUE(transcriber_.LoadExceptions(dir_ / "portug.exc"));
  }
  TempDir dir_;
  Transcriber transcriber_;
};

TEST_F(TranscribeTextTest, Outputs) {
  struct Case {
    std::string text;  // Windows-1252
    std::string phonetic;
  };
  const Case cases[] = {
      // Stress marks: the first a of casa, the e of papel, the o of sol and
      // of mar (one vowel), nothing on com and os (they lean on the next word).
      {"casa", "[k/A/s/a]"},
      {"papel", "[p/a/p/E/l]"},
      {"sol", "[s/O/l]"},
      {"mar", "[m/A/r]"},
      {"com os", "[k/o/m][o/s]"},
      {"CASA PAPEL", "[k/A/s/a][p/a/p/E/l]"},
      {"ai", "[A/ /_I]"},  // stressed on its first letter
      {"rua", "[r/ /_U/a]"},
      // Written accents: no automatic mark, but for a tilde that is the only
      // accent of its word.
      {Ansi("sofá"), "[s/o/ /_F/a/ /_']"},
      {Ansi("mãe"), "[m/A/ /_~/e]"},
      {Ansi("sótão"), "[s/o/ /_'/ /_T/a/ /_~/o]"},
      // The W/Y rule: a lone w keeps its w; next to a letter it is u.
      {"w", "[ /_w]"},
      {"wa", "[ /_U/a]"},
      {"y", "[ /_y]"},
      {"ya", "[ /_I/a]"},
      // d'água: the apostrophe after d goes, á is a and its mark.
      {Ansi("d'água"), "[ /_D/a/ /_'/ /_G/ /_U/a]"},
      // No vowel: spelled character by character.
      {"bcd", "[ /_b][ /_c][ /_d]"},
      {Ansi("ç"), "[ /_s][ /_s]"},
      // A Center of two letters moves on by two.
      {"passo", "[p/A/s/o]"},
      // Exceptions, with a final s set aside and the word then marked.
      {"mesas", "[m/E/ /_Z/a/s]"},
      // A rule output is kept to 11 characters.
      {"xo", "[abcdefghijk/O]"},
      // Control codes and unmapped codes are spelled as the NUL.
      {"\xBA", std::string("[ /_\0]", 6)},
      {"\x07", std::string("[ /_\0]", 6)},
      {"a\x09" "e", std::string("[a][ /_\0][e]", 12)},
      {"", ""},
      {"   ", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(transcriber_.TranscribeText(c.text), c.phonetic) << AnsiToUtf8(c.text);
  }
}

// Windows-1252 128-175: a sign is spelled, and so named by its own sound
// file; a letter is said as the letter Portuguese has for it.
TEST_F(TranscribeTextTest, WindowsCharactersAreNamedOrSaid) {
  struct Case {
    std::string text;  // Windows-1252
    std::string phonetic;
  };
  const Case cases[] = {
      {"\x93" "casa\x94", "[ /_\x93][k/A/s/a][ /_\x94]"},  // “casa”
      {"fim\x85", "[ /_F/ /_I/m][ /_\x85]"},                // fim…
      {"a \x96 e \x97 o", "[a][ /_\x96][e][ /_\x97][o]"},    // – —
      {"\x80", "[ /_\x80]"},                                 // €
      {"\x89\x99\xA9\xAB\xBB", "[ /_\x89][ /_\x99][ /_\xA9][ /_\xAB][ /_\xBA]"},
      {"\xA1", "[ /_!]"},                                      // ¡ as ¿ is said
      {"\x8A" "a", "[s/ /_H/A]"},                              // Ša
      {"\x9Eo", "[ /_J/O]"},                                   // žo
      {"\x9C", "[O/e]"},                                       // œ
      // The apostrophe ’ inside a word is the plain one; elsewhere it is named.
      {"d\x92" "casa", "[ /_D/k/A/s/a]"},
      {"\x92", "[ /_\x92]"},
      // The soft hyphen is silent inside its word; the no-break space parts words.
      {"ca\xADsa", "[k/A/s/a]"},
      {"casa\xA0" "casa", "[k/A/s/a][k/A/s/a]"},
      // No character at 129; 176 up keeps its old entries.
      {"\x81", std::string("[ /_\0]", 6)},
      {"\xB0", std::string("[ /_\0]", 6)},
      {"\xBF", "[ /_?]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(transcriber_.TranscribeText(c.text), c.phonetic) << AnsiToUtf8(c.text);
  }
}

TEST_F(TranscribeTextTest, AWordLongerThanTheBufferIsCut) {
  const std::string text = std::string(300, 'a') + " bcd";
  const std::string out = transcriber_.TranscribeText(text);
  const size_t first_word_end = out.find(']');
  ASSERT_NE(first_word_end, std::string::npos);
  const std::string first = out.substr(0, first_word_end + 1);
  EXPECT_EQ(std::count(first.begin(), first.end(), '/'), 255);  // 256 letters
  EXPECT_EQ(out.substr(first_word_end + 1), "[ /_b][ /_c][ /_d]");
}

}  // namespace
}  // namespace morventa
