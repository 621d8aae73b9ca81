// Text normalisation, the first stage of the Marel voice (the MBROLA voice):
// a text becomes Portuguese words and the punctuation that drives intonation,
// which is all the later stages (word classes and patterns, letters to
// phonemes, durations and pitch) know how to speak. Numbers become number
// words, abbreviations of the voice's ".abr" file are expanded, runs of
// consonants are spelled by their letter names, and every other symbol is
// replaced by its Portuguese name.
//
// Texts are Windows-1252 bytes, as everywhere inside the system.
//
// Abbreviation file (".abr"), one entry per line, each line taken as UTF-8
// when it is valid UTF-8 and as Windows-1252 otherwise (a UTF-8 byte-order
// mark is dropped):
//
//     key = expansion
//
//   - Every line is trimmed; empty lines and lines starting with ";" are
//     skipped.
//   - The line is split at its first "="; the key is trimmed and upper-cased
//     (accents too: "à" as "À"), the expansion trimmed. A line without "="
//     is an entry with an empty key, which no text ever finds.
//   - At most 2000 entries are kept, in file order; the lines after them are
//     ignored. When a key is repeated the first entry wins.
//   - Normalise looks a key up for a run of letters followed by a period
//     that ends it ("Sr. Silva", "Av.,", "Dr." at the end of the text), and
//     for a run followed by an ordinal sign ("nº", "n.º", "n°").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace morventa {

// The capacity of the AbbreviationTable.
constexpr size_t kAbbreviationCapacity = 2000;

class AbbreviationTable {
 public:
  // LoadAbbreviations: replaces the table with the file's entries (a Linux
  // path); false when the file does not exist or cannot be opened, and the
  // table is then left empty.
  bool LoadAbbreviations(const std::string& path);
  // One line of an ".abr" file, Windows-1252, exactly as the loader takes it
  // (ignored once the table is full).
  void AddLine(std::string_view line);
  void Clear();

  size_t size() const { return entries_.size(); }
  // The entries in file order (key upper case, expansion as written).
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

  // FindAbbreviation: the expansion of the entry whose key equals the text
  // upper-cased, or empty.
  std::string FindAbbreviation(std::string_view text) const;

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
  std::unordered_map<std::string, size_t> first_by_key_;
};

enum class OrdinalGender { kMasculine, kFeminine };

// The letter class of the Marel voice: A-Z, a-z and the accented letters of
// Portuguese (À Á Â Ã Ç É Ê Ì Í Ñ Ó Ô Õ Ù Ú Ü in both cases). ClassifyWords
// splits words by the same class.
bool IsMarelLetter(unsigned char c);
// The consonant letters: B-D F-H J-N P-T V-Z, Ç and Ñ, in both cases.
bool IsMarelConsonant(unsigned char c);

// CharName: what a character is spoken as when it stands for itself ("?" is
// "interrogação", "c" is " sê" with a leading blank); empty when it has no
// name.
std::string CharName(unsigned char c);

// CardinalWords: the Portuguese words of a number, written with accents
// ("dois mil e trezentos e quarenta", "cinqüenta"); only its last 15 digits
// count, and a value below 1 is "zero".
std::string CardinalWords(int64_t value);

// OrdinalWords: "vigésimo primeiro", "vigésima primeira" for 21; with plural
// set every word takes its "s" ("vigésimos primeiros"). From 2000 on, and for
// 0, the cardinal words, without gender or number.
std::string OrdinalWords(int64_t value, OrdinalGender gender, bool plural = false);

// NumberToWords: reads the number that starts at text[pos] (a digit) and
// returns its words, leaving pos just after what it read: leading zeros
// ("zero zero sete"), thousands separators ("1.000.000"), an ordinal sign
// ("21º", "1ª", "2o.", "3as."), or a run of digits and hyphens spelled one
// by one ("10-12"). At most 16 digits form one number.
std::string NumberToWords(std::string_view text, size_t& pos);

// Normalise: the text as words and kept punctuation (blank ! ( ) , . : ; ?);
// blanks may repeat. Amounts in reais ("R$ 10,50"), dates ("25/12/2026")
// and times of day ("10:30", "10h30") are read as a Brazilian listener
// expects them, when they are well formed and possible (normalisation.cc
// has the rules); anything else goes to the rules for numbers and symbols.
std::string Normalise(std::string_view text, const AbbreviationTable& abbreviations);

}  // namespace morventa
