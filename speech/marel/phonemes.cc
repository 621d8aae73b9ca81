#include "speech/marel/phonemes.h"

#include <algorithm>
#include <array>

#include "base/text_encoding.h"
#include "base/text_rules.h"

namespace morventa {
namespace {

// The byte the rule file puts before a phoneme that the stress must not
// lengthen; it and the stress marker stand before the phoneme's name.
constexpr char kPlainMark = '\xA8';  // "¨"
constexpr char kStressMark = '>';

// A word beginning with one of these is punctuation: a pause, or nothing for
// a blank.
bool IsPunctuation(unsigned char c) {
  return std::string_view(" !(),.:;?").find(static_cast<char>(c)) != std::string_view::npos;
}

// The clitics and particles of more than two letters that are spoken
// unstressed, leaning on their neighbour.
const std::array<std::string, 6>& LongFunctionWords() {
  static const std::array<std::string, 6> words = {"POR", "DAS", "DOS", "COM", Ansi("NÃO"), "SIM"};
  return words;
}

std::string_view WithoutMarks(std::string_view phoneme) {
  while (!phoneme.empty() && (phoneme.front() == kStressMark || phoneme.front() == kPlainMark)) {
    phoneme.remove_prefix(1);
  }
  return phoneme;
}

// A vowel or glide: every br4 vowel begins with a vowel letter but the
// reduced a, "@", which the article "a" is (falar a verdade, as a gente).
bool StartsWithVowelSound(std::string_view phoneme) {
  phoneme = WithoutMarks(phoneme);
  return !phoneme.empty() && std::string_view("aeiouwy@").find(phoneme.front()) != std::string_view::npos;
}

}  // namespace

bool IsFunctionWord(std::string_view upper_word) {
  if (upper_word.size() <= 2) return true;
  const auto& words = LongFunctionWords();
  return std::find(words.begin(), words.end(), upper_word) != words.end();
}

PhonemeList WordsToPhonemes(const std::vector<std::string>& annotated_words, const RuleSet& rules,
                            const ExceptionTable& exceptions) {
  PhonemeList phonemes;
  for (const std::string& line : annotated_words) {
    phonemes.push_back(";" + line);
    // The pattern digits and "|" come first; a shorter line is an empty word.
    const std::string word = line.size() > 4 ? UpperText(std::string_view(line).substr(4)) : std::string();
    if (word.empty()) {
      phonemes.push_back("__");
      phonemes.emplace_back();
      continue;
    }
    const auto first = static_cast<unsigned char>(word[0]);
    if (IsPunctuation(first)) {
      if (first != ' ') phonemes.push_back(std::string("_") + word[0]);
      continue;
    }
    const std::string spoken = exceptions.LookupException(word);
    const int stress = IsFunctionWord(word) ? 0 : FindStress(spoken);
    ApplyRules(rules, spoken, stress, phonemes);
  }
  phonemes.push_back("__");
  LinkSandhi(phonemes);
  return phonemes;
}

void LinkSandhi(PhonemeList& phonemes) {
  // A header at i follows the previous word's last phoneme (i - 2) and the
  // empty line that ends it (i - 1).
  for (size_t i = 3; i + 1 < phonemes.size(); ++i) {
    if (phonemes[i].empty() || phonemes[i][0] != ';') continue;
    if (!StartsWithVowelSound(phonemes[i + 1])) continue;
    std::string& last = phonemes[i - 2];
    if (last == "r2") {
      last = "r";
    } else if (last == "s2") {
      last = "z";
    }
  }
}

}  // namespace morventa
