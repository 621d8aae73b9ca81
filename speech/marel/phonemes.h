// Letters to phonemes for the Marel voice: each word of an utterance, already
// given its intonation pattern, becomes the phoneme lines MBROLA is fed
// (before durations and pitch are added).
//
// An annotated word line is three pattern digits, "|" and the word or
// punctuation sign ("215|casa", "555|,"); an empty word ("555|") marks an
// utterance boundary. The PhonemeList built from them holds, per word:
//
//   ";" + the annotated line     a word header (MBROLA reads it as a comment)
//   phoneme lines                br4 phonemes as the rules write them; the
//                                stressed one begins with ">", and one the
//                                rules mark as unlengthened begins with "¨"
//   "_," "_." "_?" ...           a pause, for a punctuation sign
//   "__"                         an utterance boundary (empty word, and last)
//   ""                           the end of a word's phonemes
//
// Texts are Windows-1252 bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "speech/letter_rules.h"

namespace morventa {

using PhonemeList = std::vector<std::string>;

// Words that carry no stress of their own in speech: every word of one or
// two letters and a few short clitics and particles. Upper case.
bool IsFunctionWord(std::string_view upper_word);

// WordsToPhonemes: the PhonemeList of an utterance's annotated word lines,
// through the exception table and the Marel rules, word-final r and s
// already linked to a following vowel (LinkSandhi).
PhonemeList WordsToPhonemes(const std::vector<std::string>& annotated_words, const RuleSet& rules,
                            const ExceptionTable& exceptions);

// LinkSandhi: a word ending in the coda r2 or s2 before a word whose first
// phoneme is a vowel or glide links to it as the tap r or as z
// ("mar azul", "os olhos").
void LinkSandhi(PhonemeList& phonemes);

}  // namespace morventa
