#include "speech/marel/prosody.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "base/file_descriptor.h"
#include "base/text_encoding.h"
#include "base/text_rules.h"
#include "speech/marel/normalisation.h"

namespace morventa {
namespace {

// The longest phoneme name of [DURAÇÃO], class of [CHAVES] and field of a
// pattern rule.
constexpr size_t kPhonemeNameLimit = 2;
constexpr size_t kClassLimit = 2;
constexpr size_t kRuleFieldLimit = 3;

// A duration beyond this is a typing slip, not a sound: it is refused like a
// value that is not a number.
constexpr int kLongestDuration = 10000;
// MBROLA takes a pitch period in whole samples of its database (16000 a
// second for br4) and stops the utterance ("check your pitch") when a
// diphone needs more than 2000 periods: above half the rate a tone is no
// longer a pitch the samples can carry, and at 2 samples a period 2000 of
// them already span 250 ms, more than any voiced diphone our durations make.
constexpr int kHighestHertz = 8000;

// The class of a word the table does not hold, and of an utterance boundary.
constexpr std::string_view kUnknownClass = "XX";
constexpr std::string_view kBoundaryLine = "[--]";

std::string Cut(std::string_view text, size_t limit) {
  return std::string(text.substr(0, std::min(text.size(), limit)));
}

// A decimal integer with an optional sign and nothing else (hexadecimal and
// the other forms ToInteger takes are not numbers in a data file).
std::optional<int> DecimalValue(std::string_view text) {
  text = TrimView(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (!IsDigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// The lines of a file as Windows-1252 text: each line is UTF-8 when it is
// valid UTF-8 (the file was written on Linux), Windows-1252 as it stands
// otherwise. A UTF-8 byte-order mark would hide the first header. Lines end
// at LF, CR LF or a lone CR (the empty lines between CR and LF are skipped
// like any empty line).
std::vector<std::string> FileLines(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const size_t end = bytes.find_first_of("\r\n");
    const std::string_view line = bytes.substr(0, end);
    lines.push_back(BoundaryToAnsi(line));
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

// The trimmed lines of a section, without comments and empty lines; nullopt
// when no line equals the header.
std::optional<std::vector<std::string>> SectionLines(const std::vector<std::string>& lines,
                                                     std::string_view header) {
  auto at = std::find_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return TrimView(line) == header; });
  if (at == lines.end()) return std::nullopt;
  std::vector<std::string> section;
  for (++at; at != lines.end(); ++at) {
    const std::string_view line = TrimView(*at);
    if (line.empty() || line[0] == ';' || line[0] == '*') continue;
    if (line[0] == '[') break;
    section.emplace_back(line);
  }
  return section;
}

struct Split {
  std::string_view left, right;  // both trimmed
};
std::optional<Split> SplitAtEquals(std::string_view line) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return Split{TrimView(line.substr(0, equals)), TrimView(line.substr(equals + 1))};
}

bool ValidPattern(std::string_view pattern) {
  return pattern.size() == 3 &&
         (IsDigit(static_cast<unsigned char>(pattern[0])) || pattern[0] == '?') &&
         IsDigit(static_cast<unsigned char>(pattern[1])) &&
         IsDigit(static_cast<unsigned char>(pattern[2]));
}

// TABHERTZ's value: ten levels, none negative.
std::optional<std::array<int, 10>> TabHertzValue(std::string_view text) {
  std::array<int, 10> levels{};
  size_t count = 0;
  while (true) {
    const size_t comma = text.find(',');
    const std::optional<int> level = DecimalValue(text.substr(0, comma));
    if (!level || *level < 0 || count == levels.size()) return std::nullopt;
    levels[count++] = *level;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (count != levels.size()) return std::nullopt;
  return levels;
}

// Rounded to the nearest integer, a half to the even neighbour (the default
// rounding mode), then divided by 100; held inside int's range.
int HundredthsRounded(double value) {
  const double rounded = std::nearbyint(value);
  const double clamped = std::clamp(rounded, -2.0e11, 2.0e11);
  return static_cast<int>(static_cast<int64_t>(clamped) / 100);
}

struct ClassLine {
  std::string_view word_class;
  std::string_view token;
};
// "[" + class + "]" + token; a line without the brackets is a token of no class.
// The class of a character is that character twice, so "]" has the line
// "[]]]]": a class of two characters is taken first, then a shorter one.
ClassLine ParseClassLine(std::string_view line) {
  if (line.size() >= 4 && line[0] == '[' && line[3] == ']') return {line.substr(1, 2), line.substr(4)};
  if (!line.empty() && line[0] == '[') {
    const size_t close = line.find(']');
    if (close != std::string_view::npos) return {line.substr(1, close - 1), line.substr(close + 1)};
  }
  return {std::string_view(), line};
}

bool FieldMatches(const std::string& field, std::string_view word_class) {
  return field.empty() || field == word_class;
}

// Case-insensitive (ASCII letters) order of diphone pairs.
int ComparePairs(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int ca = SimpleLower(static_cast<unsigned char>(a[i]));
    const int cb = SimpleLower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool IsPhonemeNameChar(unsigned char c) {
  return IsAsciiLetter(c) || c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == '_' ||
         c == '2';
}

}  // namespace

// ---------------------------------------------------------------------------
// ProsodyConfig and its file

const int* ProsodyConfig::FindDuration(std::string_view phoneme) const {
  for (const PhonemeDuration& entry : durations) {
    if (entry.phoneme == phoneme) return &entry.ms;
  }
  return nullptr;
}

std::string ProsodyConfig::FindWordClass(std::string_view word) const {
  const std::string key = UpperText(word);
  const auto at = std::lower_bound(word_classes.begin(), word_classes.end(), key,
                                   [](const WordClass& entry, const std::string& k) { return entry.key < k; });
  if (at != word_classes.end() && at->key == key) return at->word_class;
  return std::string();
}

bool ParseProsody(std::string_view file_bytes, ProsodyConfig& config,
                  std::vector<std::string>& messages) {
  const std::vector<std::string> lines = FileLines(file_bytes);
  ProsodyConfig loaded;

  // [DURAÇÃO]
  const auto durations = SectionLines(lines, Ansi("[DURAÇÃO]"));
  if (!durations) {
    messages.push_back(Ansi("Duração dos difones errada ou ausente"));
    return false;
  }
  for (const std::string& line : *durations) {
    const std::string wrong = Ansi("Configuração da prosódia: fonema errado: ") + line;
    const std::optional<Split> split = SplitAtEquals(line);
    if (!split || split->left.empty()) {
      messages.push_back(wrong);
      return false;
    }
    std::optional<int> ms = DecimalValue(split->right);
    if (!ms || *ms < 0 || *ms > kLongestDuration) {
      messages.push_back(wrong);
      ms = kDefaultDuration;
    }
    if (loaded.durations.size() < kDurationCapacity)
      loaded.durations.push_back({Cut(split->left, kPhonemeNameLimit), *ms});
  }

  // [CHAVES]
  const auto keys = SectionLines(lines, Ansi("[CHAVES]"));
  if (!keys) {
    messages.push_back(Ansi("Prosódia: palavras chaves ausentes"));
    return false;
  }
  for (const std::string& line : *keys) {
    const std::optional<Split> split = SplitAtEquals(line);
    if (!split || split->left.empty() || split->right.empty()) {
      messages.push_back(Ansi("Configuração da prosódia: chave errada: ") + line);
      return false;
    }
    if (loaded.word_classes.size() < kWordClassCapacity)
      loaded.word_classes.push_back({UpperText(split->left), Cut(UpperText(split->right), kClassLimit)});
  }
  // Stable, so that of two entries for one word the first in the file is found.
  std::stable_sort(loaded.word_classes.begin(), loaded.word_classes.end(),
                   [](const WordClass& a, const WordClass& b) { return a.key < b.key; });

  // [PROSÓDIA]
  const auto specs = SectionLines(lines, Ansi("[PROSÓDIA]"));
  if (!specs) {
    messages.push_back(Ansi("Prosódia: especificações ausentes"));
    return false;
  }
  for (const std::string& raw : *specs) {
    const std::string line = UpperText(raw);
    const std::string wrong = Ansi("Configuração da prosódia: chave errada: ") + line;
    const std::optional<Split> split = SplitAtEquals(line);
    if (!split) {
      messages.push_back(wrong);
      return false;
    }
    // HERTZ and TABHERTZ that are not numbers are errors of the file, like a
    // rule without "=": a voice at a pitch nobody chose is no use.
    if (split->left == "HERTZ") {
      const std::optional<int> hertz = DecimalValue(split->right);
      if (!hertz || *hertz <= 0) {
        messages.push_back(wrong);
        return false;
      }
      loaded.hertz = *hertz;
      continue;
    }
    if (split->left == "TABHERTZ") {
      const auto levels = TabHertzValue(split->right);
      if (!levels) {
        messages.push_back(wrong);
        return false;
      }
      loaded.tab_hertz = *levels;
      continue;
    }
    // A pattern that is not three digits would index TABHERTZ with anything.
    if (!ValidPattern(split->right)) {
      messages.push_back(wrong);
      return false;
    }
    PatternRule rule;
    std::string_view classes = split->left;
    std::string* fields[] = {&rule.previous, &rule.current, &rule.next};
    for (std::string* field : fields) {
      const size_t bar = classes.find('|');
      *field = Cut(TrimView(classes.substr(0, bar)), kRuleFieldLimit);
      classes = bar == std::string_view::npos ? std::string_view() : classes.substr(bar + 1);
    }
    rule.pattern = std::string(split->right);
    if (loaded.pattern_rules.size() < kPatternRuleCapacity) loaded.pattern_rules.push_back(std::move(rule));
  }

  config = std::move(loaded);
  return true;
}

bool LoadProsody(const std::string& path, ProsodyConfig& config, std::vector<std::string>& messages) {
  std::ifstream in;
  if (IsRegularFile(path)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    messages.push_back(Ansi("Configuração da prosódia não foi achada"));
    return false;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return ParseProsody(bytes, config, messages);
}

// ---------------------------------------------------------------------------
// DiphoneList

bool DiphoneList::Load(const std::string& path) {
  if (!IsRegularFile(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  Clear();
  std::string line;
  while (std::getline(in, line)) AddLine(line);
  Sort();
  return true;
}

void DiphoneList::AddLine(std::string_view line) {
  line = TrimView(line);
  if (line.empty() || line[0] == '!' || line[0] == '*' || line[0] == ';') return;
  std::string_view names[2];
  size_t found = 0;
  size_t i = 0;
  while (found < 2 && i < line.size()) {
    while (i < line.size() && !IsPhonemeNameChar(static_cast<unsigned char>(line[i]))) ++i;
    const size_t start = i;
    while (i < line.size() && IsPhonemeNameChar(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) names[found++] = line.substr(start, i - start);
  }
  // A line with a single name names no diphone.
  if (found < 2) return;
  pairs_.push_back(std::string(names[0]) + "-" + std::string(names[1]));
}

void DiphoneList::Sort() {
  std::sort(pairs_.begin(), pairs_.end(),
            [](const std::string& a, const std::string& b) { return ComparePairs(a, b) < 0; });
}

bool DiphoneList::Contains(std::string_view first, std::string_view second) const {
  const std::string pair = std::string(first) + "-" + std::string(second);
  const auto at = std::lower_bound(pairs_.begin(), pairs_.end(), pair,
                                   [](const std::string& a, const std::string& b) { return ComparePairs(a, b) < 0; });
  return at != pairs_.end() && ComparePairs(*at, pair) == 0;
}

// ---------------------------------------------------------------------------
// Speaking factors

double DurationFactor(int rate) { return 0.8 - std::clamp(rate, 0, 10) / 15.0; }
// Below -10 the factor would reach zero; above, the pitch rises without end
// but for the bound on each point (DigitHertz).
double PitchFactor(int pitch) { return (std::max(pitch, -10) + 11.0) / 11.0; }

SpeakingFactors MakeSpeakingFactors(int rate, int pitch) {
  return SpeakingFactors{DurationFactor(rate), PitchFactor(pitch)};
}

// ---------------------------------------------------------------------------
// Words, classes and patterns

std::vector<std::string> ClassifyWords(std::string_view text, const ProsodyConfig& config) {
  std::vector<std::string> lines{std::string(kBoundaryLine)};
  size_t i = 0;
  while (true) {
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    if (i == text.size()) break;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::string token;
    if (c == '.' && i + 1 < text.size() && text[i + 1] == '.') {
      while (i < text.size() && text[i] == '.') ++i;
      token = ".";
      lines.push_back("[.-]" + token);
    } else if (!IsMarelLetter(c)) {
      token = std::string(1, static_cast<char>(c));
      ++i;
      lines.push_back("[" + token + token + "]" + token);
    } else {
      const size_t start = i;
      while (i < text.size() && IsMarelLetter(static_cast<unsigned char>(text[i]))) ++i;
      token = std::string(text.substr(start, i - start));
      std::string word_class = config.FindWordClass(token);
      if (word_class.empty()) word_class = kUnknownClass;
      lines.push_back("[" + word_class + "]" + token);
    }
    if (token[0] == '!' || token[0] == '.' || token[0] == '?') lines.emplace_back(kBoundaryLine);
  }
  return lines;
}

std::vector<std::string> AssignPatterns(const std::vector<std::string>& class_lines,
                                        const ProsodyConfig& config) {
  std::vector<std::string> annotated;
  annotated.reserve(class_lines.size());
  char previous_last = '5';
  for (size_t i = 0; i < class_lines.size(); ++i) {
    const std::string_view previous = i > 0 ? ParseClassLine(class_lines[i - 1]).word_class : std::string_view();
    const ClassLine current = ParseClassLine(class_lines[i]);
    const std::string_view next =
        i + 1 < class_lines.size() ? ParseClassLine(class_lines[i + 1]).word_class : std::string_view();
    std::string pattern(kDefaultPattern);
    for (const PatternRule& rule : config.pattern_rules) {
      if (FieldMatches(rule.previous, previous) && FieldMatches(rule.current, current.word_class) &&
          FieldMatches(rule.next, next)) {
        pattern = rule.pattern;
        break;
      }
    }
    // A table filled by hand may hold any pattern; the loader's are three digits.
    if (pattern.empty()) pattern = kDefaultPattern;
    if (pattern[0] == '?') pattern[0] = previous_last;
    previous_last = pattern.back();
    annotated.push_back(pattern + "|" + std::string(current.token));
  }
  return annotated;
}

// ---------------------------------------------------------------------------
// Durations, pitch and bridges

int DigitHertz(char digit, const ProsodyConfig& config, double pitch_factor) {
  if (!IsDigit(static_cast<unsigned char>(digit))) return 0;
  const int level = config.tab_hertz[digit - '0'];
  if (level <= 0) return 0;
  const int hertz = HundredthsRounded(level * pitch_factor * config.hertz);
  return std::clamp(hertz, 0, kHighestHertz);
}

std::string PitchPoint(int& stage, std::string_view pattern, bool last, const ProsodyConfig& config,
                       double pitch_factor) {
  size_t digit_index;
  int position;
  if (stage == 0) {
    digit_index = 0, position = 50, stage = 1;
  } else if (stage == 2) {
    digit_index = 1, position = 80, stage = 3;
  } else if (stage == 3 && last) {
    digit_index = 2, position = 50;
  } else {
    return std::string();
  }
  if (digit_index >= pattern.size()) return std::string();
  const int hertz = DigitHertz(pattern[digit_index], config, pitch_factor);
  if (hertz == 0) return std::string();
  return DecimalText(position) + " " + DecimalText(hertz);
}

std::string BridgeDiphone(std::string_view previous, std::string_view current, const DiphoneList& diphones) {
  if (previous.empty() || current.empty() || diphones.Contains(previous, current)) return std::string();
  // A bridge helps only when both its diphones are there; one that trades a
  // missing pair for another is left out, and MBROLA copes with the pair.
  const bool pause_bridges = diphones.Contains(previous, "_") && diphones.Contains("_", current);
  if (previous == "r2" && pause_bridges) return "_ 50";
  if (diphones.Contains(previous, "y") && diphones.Contains("y", current)) return "y 50";
  if (pause_bridges) return "_ 50";
  return std::string();
}

std::vector<std::string> TimePhonemes(const std::vector<std::string>& phonemes,
                                      const ProsodyConfig& config, const DiphoneList& diphones,
                                      const SpeakingFactors& factors) {
  std::vector<std::string> lines;
  lines.reserve(phonemes.size() + phonemes.size() / 4);
  int factor = 100;
  std::string pattern(kDefaultPattern);
  int stage = 0;
  size_t word_length = 0;
  std::string previous = "_";
  const char umlaut = '\xA8';  // "¨", the rule file's marker

  for (size_t i = 0; i < phonemes.size(); ++i) {
    std::string_view line = phonemes[i];
    if (line.empty()) {
      factor = 100;
      lines.emplace_back();
      continue;
    }
    if (line[0] == ';') {
      // ";" + pattern + "|" + word: the pattern is the text before the bar.
      const std::string_view header = line.substr(1);
      const size_t bar = header.find('|');
      pattern = std::string(header.substr(0, bar));
      const std::string_view word = bar == std::string_view::npos ? std::string_view() : header.substr(bar + 1);
      // A control byte would end MBROLA's comment early and make the rest of
      // the word a phoneme; words from ClassifyWords never hold one.
      std::string comment = ";" + std::string(word);
      std::replace_if(comment.begin(), comment.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; }, ' ');
      lines.push_back(std::move(comment));
      word_length = lines.back().size();
      stage = 0;
      continue;
    }

    std::string_view name = line;
    if (name[0] == '>') {
      factor = 145;
      name.remove_prefix(1);
      if (!name.empty() && name[0] == umlaut) name.remove_prefix(1);
      stage = 2;
    } else if (name[0] == umlaut) {
      name.remove_prefix(1);
      factor = 100;
    }
    // Blanks around a name are slips of the rule file; a marker alone names
    // no phoneme: nothing to say, nothing to bridge.
    name = TrimView(name);
    if (name.empty()) continue;

    int duration;
    std::string current;
    if (name[0] == '_') {
      if (name.size() == 1) {
        duration = kDefaultDuration;
      } else if (name[1] == ' ') {
        const std::optional<int> ms = DecimalValue(name.substr(2));
        duration = ms && *ms >= 0 && *ms <= kLongestDuration ? *ms : kDefaultDuration;
      } else {
        const int* entry = config.FindDuration(name);
        duration = entry ? *entry : kDefaultDuration;
      }
      current = "_";
    } else {
      // A phoneme's name ends at a blank: what follows would read to MBROLA
      // as the duration and the pitch points.
      const size_t blank = std::find_if(name.begin(), name.end(),
                                        [](char c) { return static_cast<unsigned char>(c) <= ' '; }) -
                           name.begin();
      name = name.substr(0, blank);
      const int* entry = config.FindDuration(name);
      duration = entry ? *entry : kDefaultDuration;
      if (stage < 2) {
        if (word_length > 13)
          duration = static_cast<int>(int64_t{duration} * 80 / 100);
        else if (word_length > 9)
          duration = static_cast<int>(int64_t{duration} * 90 / 100);
      }
      current = std::string(name);
    }

    // Never negative, whatever a table filled by hand holds.
    const int ms = std::max(0, HundredthsRounded(static_cast<double>(duration) * factor * factors.duration_factor));
    std::string timed = current + " " + DecimalText(ms);
    const bool last = i + 1 == phonemes.size() || phonemes[i + 1].empty();
    const std::string point = PitchPoint(stage, pattern, last, config, factors.pitch_factor);
    if (!point.empty()) timed += " " + point;

    const std::string bridge = BridgeDiphone(previous, current, diphones);
    if (!bridge.empty()) lines.push_back(bridge);
    lines.push_back(std::move(timed));
    previous = std::move(current);
  }
  return lines;
}

}  // namespace morventa
