// The prosody of the Marel voice (the MBROLA voice): the prosody file and the
// diphone list it reads at open, the word classes and intonation patterns of
// a normalised text, and the durations and pitch targets that turn a
// PhonemeList into the lines MBROLA reads. The MBROLA library itself and the
// engine operations live elsewhere; everything here is plain text in, text
// out, so that every step can be tested without a synthesizer.
//
// Texts are Windows-1252 bytes, as everywhere inside the system.
//
// Prosody file (".pro"), Windows-1252 or UTF-8 (each line is taken as UTF-8
// when it is valid UTF-8; a UTF-8 byte-order mark is dropped). Three
// sections, each found from the start of the file by a line that equals its
// header once trimmed, in any order. Inside a section, lines are trimmed;
// empty lines and lines starting with ";" or "*" are skipped, and a line
// starting with "[" ends the section.
//
//   [DURAÇÃO]     phoneme = milliseconds       the name is cut to 2 characters
//   [CHAVES]      word = class                 both upper-cased, class cut to 2
//   [PROSÓDIA]    (every line upper-cased first)
//                 HERTZ = base pitch in Hz
//                 TABHERTZ = ten levels, percent of HERTZ, for the digits 0..9
//                 previous|current|next = pattern
//                     the classes of the words around and of the word itself
//                     (each cut to 3 characters; an empty field matches any
//                     class; missing "|" parts are empty); the pattern is three
//                     digits, or "?" and two digits ("?" repeats the last digit
//                     of the previous word's pattern)
//
// Diphone list (".dfn"): from every line that is not empty and does not start
// with "!", "*" or ";", the first two phoneme names (runs of letters, "@",
// "[", "\", "]", "^", "_" and "2") are stored as "first-second".
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace morventa {

// The capacities of the tables; entries beyond them are read and checked but
// not kept.
constexpr size_t kDurationCapacity = 100;
constexpr size_t kWordClassCapacity = 1000;
constexpr size_t kPatternRuleCapacity = 300;

// Duration of a phoneme the file does not name, and of a pause without entry.
constexpr int kDefaultDuration = 100;
// The pattern of a word no rule matches.
inline constexpr std::string_view kDefaultPattern = "555";

struct PhonemeDuration {
  std::string phoneme;  // at most 2 characters, as written (MBROLA names are case-sensitive)
  int ms;
};

// TChave: a key word and its class.
struct WordClass {
  std::string key;         // upper case
  std::string word_class;  // at most 2 characters, upper case
};

// TProsodia: the classes of the previous, current and next word (empty: any)
// and the pattern they give.
struct PatternRule {
  std::string previous;
  std::string current;
  std::string next;
  std::string pattern;  // three characters: a digit or "?", then two digits
};

struct ProsodyConfig {
  std::vector<PhonemeDuration> durations;  // file order
  std::vector<WordClass> word_classes;     // sorted by key
  int hertz = 230;
  std::array<int, 10> tab_hertz{};
  std::vector<PatternRule> pattern_rules;  // file order: the first match wins

  // The duration of a phoneme (exact name), or nullptr.
  const int* FindDuration(std::string_view phoneme) const;
  // The class of a word (upper-cased here), or empty when the table lacks it.
  std::string FindWordClass(std::string_view word) const;
};

// Loading the prosody file. Returns false when the voice cannot use the file;
// messages receives, in order, every text the user is to see and hear (each
// shown and spoken as a console line), Windows-1252, including the ones that
// do not stop the load (a duration that is not a number). config is replaced only on success.
bool LoadProsody(const std::string& path, ProsodyConfig& config, std::vector<std::string>& messages);
// The same on the bytes of a file already read.
bool ParseProsody(std::string_view file_bytes, ProsodyConfig& config,
                  std::vector<std::string>& messages);

// The DiphoneList: the diphones the MBROLA database holds, "first-second",
// sorted; lookups ignore the case of ASCII letters.
class DiphoneList {
 public:
  // Replaces the list with the file's (a Linux path); false when the file
  // cannot be opened.
  bool Load(const std::string& path);
  // One line of a ".dfn" file as the loader reads it; Sort() before lookups.
  void AddLine(std::string_view line);
  void Sort();
  void Clear() { pairs_.clear(); }
  size_t size() const { return pairs_.size(); }
  // Whether first + "-" + second is listed.
  bool Contains(std::string_view first, std::string_view second) const;

 private:
  std::vector<std::string> pairs_;
};

// The speaking factors the voice takes from the engine settings at open.
// Rate is held to 0..10 and pitch to -10 and above, so that durations and
// frequencies stay positive; a pitch point is held at 8000 Hz.
double DurationFactor(int rate);  // 0.8 - rate / 15
double PitchFactor(int pitch);    // (pitch + 11) / 11
struct SpeakingFactors {
  double duration_factor = 0.8;  // rate 0
  double pitch_factor = 1.0;     // pitch 0
};
SpeakingFactors MakeSpeakingFactors(int rate, int pitch);

// ClassifyWords: "[" + class + "]" + token lines, starting with "[--]" and
// with "[--]" after every token starting with "!", "." or "?". A run of
// letters is a word (its class from the table, "XX" when absent); any other
// character is a token of its own whose class is that character twice; two
// or more periods in a row are the token "." of class ".-".
std::vector<std::string> ClassifyWords(std::string_view text, const ProsodyConfig& config);

// AssignPatterns: one pattern + "|" + token line per class line, from the
// first rule matching the classes of the previous, current and next line
// ("555" when none does).
std::vector<std::string> AssignPatterns(const std::vector<std::string>& class_lines,
                                        const ProsodyConfig& config);

// The frequency in Hz of a pattern digit at these factors, or 0 when the
// digit has no point (not a digit, a level of 0).
int DigitHertz(char digit, const ProsodyConfig& config, double pitch_factor);

// PitchPoint: the point of a phoneme line ("position frequency") or empty.
// stage is the word's stage (0 before the first phoneme, 2 at the stressed
// one, ...), advanced here; last tells whether the line is the word's last.
std::string PitchPoint(int& stage, std::string_view pattern, bool last,
                       const ProsodyConfig& config, double pitch_factor);

// BridgeDiphone: the line to put between two phonemes whose diphone the
// database lacks ("_ 50" or "y 50"), or empty when the pair is listed, when
// either phoneme is empty, or when no bridge would be listed on both sides.
std::string BridgeDiphone(std::string_view previous, std::string_view current,
                          const DiphoneList& diphones);

// TimePhonemes: the MBROLA lines of a PhonemeList (see phonemes.h): word headers
// become comments, every phoneme gets its duration and pitch points, bridges
// go before unlisted pairs; the empty lines between words stay.
std::vector<std::string> TimePhonemes(const std::vector<std::string>& phonemes,
                                      const ProsodyConfig& config, const DiphoneList& diphones,
                                      const SpeakingFactors& factors);

}  // namespace morventa
