// How well the diphone voice's data serves real text: transcribes a
// Portuguese corpus with our regras.rgr and portug.exc, speaks it into a
// sink that discards the sound, and reports the share of unit look-ups that
// were found directly, found only through a fallback, and that ended in
// noise, with the units most often missing, and the share of words whose
// transcription marks a stressed vowel (the voice shortens every unit of a
// word without one).
//
//   voice_coverage [--show] [--require PERCENT] [--check] [--hard-words FILE]
//                  [--marel DIR] [--rates] [--config DIR] SOUND_DIR CORPUS_FILE...
//
// SOUND_DIR holds letras/ and difones/ (the builder's output directory).
// --show prints every word with its phonetic string and the units it asked
// for. --require makes the exit status 1 when fewer than PERCENT of the
// look-ups were found directly or any ended in noise. --check is the build's
// guard on the rules: it names every word that asked for a unit the database
// lacks (whether a fallback, noise or silence stood in for it) and makes the
// exit status 1 when there is one; the report is left out.
// --hard-words FILE (lines "word<TAB>expected transcription") adds the share
// of those words transcribed as expected, naming the others. With --marel DIR
// (the directory of the Marel voice's portug.nrl and portug.exc) the same
// words are counted for the Marel voice too: its phoneme lines, as the voice
// hands them to MBROLA, written in the hard words' alphabet.
// --rates adds, for each speed level 1 to 5, the speech rate of the corpus in
// syllables per second of sound (pauses at punctuation left out, word gaps
// kept) with the [SINTETIZADOR] settings of Orbela.ini in DIR (the built-in
// ones without --config), and the loudness of the database's units.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "speech/diphone/diphone_voice.h"
#include "speech/letter_rules.h"
#include "speech/marel/phonemes.h"
#include "speech/speech_service.h"
#include "speech/text_segments.h"
#include "speech/wave_player.h"
#include "system/config.h"
#include "tools/sound_shaping.h"
#include "tools/unit_database.h"

namespace morventa {
namespace {

// Nothing sounds: the tool only counts look-ups.
class SilentSink : public DiphoneSink {
 public:
  void PlayImageAndWait(std::span<const uint8_t>) override {}
  bool IsSpeaking() override { return false; }
  void WaitForEvent() override {}
};

struct Miss {
  uint64_t count = 0;
  std::set<std::string> words;
};

bool IsWordByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128;
}

// The words of a text the way the speech service hands them to the voice:
// runs of letters (bytes from 128 up count as letters), Windows-1252.
std::vector<std::string> Words(const std::string& ansi) {
  std::vector<std::string> words;
  std::string word;
  for (const char ch : ansi) {
    if (IsWordByte(static_cast<unsigned char>(ch))) {
      word += ch;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

uint64_t Asked(const UnitLookupCounts& c) { return c.direct + c.fallback + c.noise + c.silent; }

double Percent(uint64_t part, uint64_t whole) { return whole == 0 ? 0.0 : 100.0 * part / whole; }

bool IsVowel(char c) { return std::string_view("aeiouAEIOU").find(c) != std::string_view::npos; }
bool IsStressedVowel(char c) { return std::string_view("AEIOU").find(c) != std::string_view::npos; }

// Glides (w, y) are written as consonants: every vowel letter is a syllable.
int Syllables(std::string_view phonetic) {
  return static_cast<int>(std::count_if(phonetic.begin(), phonetic.end(), IsVowel));
}

// The phonemes and stress of a phonetic string, without the syllable cuts.
std::string Broad(std::string_view phonetic) {
  std::string broad;
  for (const char c : phonetic) {
    if (std::string_view("[]/ ").find(c) == std::string_view::npos) broad += c;
  }
  return broad;
}

std::string ReadText(const std::string& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  *ok = static_cast<bool>(in);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The Marel voice's phoneme lines of one word (br4 names) in the hard words'
// alphabet: ee and oo are the open e and o, e and o the closed ones, @ the
// closed final a; t x and d j are tch and dj; r2 and s2 the coda r and s;
// lh is ly; m2, the lips' closure after a nasal vowel, and the h of borrowed
// words are left out. A nasal vowel before m, n or nh is written as the list
// writes it there: the closed oral vowel (cama kA^ma^), the nasal consonant
// after it saying the rest. The stressed phoneme's vowel is upper case.
std::string MarelBroad(const PhonemeList& lines) {
  std::vector<std::string> names;
  std::vector<bool> stressed;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == ';' || line[0] == '_') continue;
    std::string_view name = line;
    bool stress = false;
    while (!name.empty() && (name.front() == '>' || name.front() == '\xA8')) {
      stress = stress || name.front() == '>';
      name.remove_prefix(1);
    }
    names.emplace_back(name);
    stressed.push_back(stress);
  }
  static const std::map<std::string, std::string> kOral = {
      {"an", "a^"}, {"en", "e^"}, {"in", "i"}, {"on", "o^"}, {"un", "u"}};
  static const std::map<std::string, std::string> kSpelled = {
      {"@", "a^"}, {"e", "e^"}, {"ee", "e"}, {"o", "o^"}, {"oo", "o"}, {"an", "a~"},
      {"en", "e~"}, {"in", "i~"}, {"on", "o~"}, {"un", "u~"}, {"r2", "rr"}, {"s2", "s"},
      {"lh", "ly"}, {"m2", ""}, {"h", ""}};
  std::string broad;
  bool pending_stress = false;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const std::string next = i + 1 < names.size() ? names[i + 1] : "";
    std::string spelled = name;
    if ((name == "t" && next == "x") || (name == "d" && next == "j")) {
      spelled = name == "t" ? "tch" : "dj";
      ++i;
    } else if (kOral.count(name) && (next == "m" || next == "n" || next == "nh")) {
      spelled = kOral.at(name);
    } else if (kSpelled.count(name)) {
      spelled = kSpelled.at(name);
    }
    pending_stress = pending_stress || stressed[i];
    const size_t vowel = spelled.find_first_of("aeiou");
    if (pending_stress && vowel != std::string::npos) {
      spelled[vowel] = static_cast<char>(spelled[vowel] - 'a' + 'A');
      pending_stress = false;
    }
    broad += spelled;
  }
  return broad;
}

// The share of hard words transcribed as a listener expects them; say gives
// a word's transcription (UTF-8 in and out).
bool ReportHardWords(const char* voice_name, const std::string& path,
                     const std::function<std::string(const std::string&)>& say) {
  bool ok = false;
  std::istringstream lines(ReadText(path, &ok));
  if (!ok) {
    std::fprintf(stderr, "voice_coverage: cannot open %s\n", path.c_str());
    return false;
  }
  int total = 0, right = 0;
  std::string wrong;
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string word = line.substr(0, tab);
    const std::string expected = Broad(line.substr(tab + 1));
    const std::string got = Broad(say(word));
    ++total;
    if (got == expected) {
      ++right;
    } else {
      wrong += "  " + word + ": " + got + ", expected " + expected + "\n";
    }
  }
  std::printf("hard words, %s (%s): %d of %d transcribed as expected, %.1f%%\n", voice_name,
              path.c_str(), right, total, Percent(right, total));
  std::printf("%s", wrong.c_str());
  return true;
}

// Collects what the voice plays, as the wave player would send it out.
class MeasuringSink : public DiphoneSink {
 public:
  void set_flags(bool cut, bool fast) {
    cut_ = cut;
    fast_ = fast;
  }
  double seconds() const { return seconds_; }
  void PlayImageAndWait(std::span<const uint8_t> image) override {
    std::vector<uint8_t> samples(image.begin() + kWaveHeaderSize, image.end());
    size_t played = 0;
    for (size_t at = 0; at < samples.size(); at += WavePlayer::kBlockSize) {
      const int n = static_cast<int>(std::min<size_t>(WavePlayer::kBlockSize, samples.size() - at));
      played += cut_ ? static_cast<size_t>(CutPeriods(&samples[at], n, 8, kImageRate)) : n;
    }
    seconds_ += played / (kImageRate * (fast_ ? 1.5 : 1.0));
  }
  bool IsSpeaking() override { return false; }
  void WaitForEvent() override {}

 private:
  bool cut_ = false;
  bool fast_ = false;
  double seconds_ = 0;
};

// Speech rate per speed level: the runs of words of the corpus, as the
// speech service hands them to the voice.
bool ReportRates(const std::string& sound_dir, const std::string& config_dir,
                 const std::vector<std::string>& files) {
  std::vector<std::string> runs;
  for (const std::string& path : files) {
    bool ok = false;
    const std::string text = ReadText(path, &ok);
    if (!ok) {
      std::fprintf(stderr, "voice_coverage: cannot open %s\n", path.c_str());
      return false;
    }
    for (const TextSegment& segment : SegmentText(Utf8ToAnsi(text))) {
      if (segment.kind == SegmentKind::kWords) runs.push_back(segment.text);
    }
  }
  // Without a directory: one that holds no Orbela.ini, so the built-in settings speak.
  const std::string dir = config_dir.empty() ? "/nonexistent/Orbela" : config_dir;
  const Config config(ConfigLocations{dir, dir, dir, dir});
  std::printf("speech rate, %s:\n", config_dir.empty() ? "built-in settings" : config_dir.c_str());
  std::printf("  level  cut  floor  word gap  cut/fast  syllables/s  pauses . , :\n");
  for (int level = 1; level <= 5; ++level) {
    const SynthParams p = ReadSynthParams(config, level);
    MeasuringSink sink;
    sink.set_flags(p.cut_flag, p.fast_flag);
    DiphoneVoice voice(sink);
    if (voice.OpenFrom(sound_dir + "/letras", sound_dir + "/difones") != kDiphoneReady) {
      std::fprintf(stderr, "voice_coverage: cannot open the voice in %s\n", sound_dir.c_str());
      return false;
    }
    voice.SetSynthParams(p.cut, p.floor, p.word_gap);
    long syllables = 0;
    for (const std::string& run : runs) {
      const std::string phonetic = voice.TranscribeText(run.substr(0, 999));
      syllables += Syllables(phonetic);
      voice.DiphoneSpeak(phonetic, false);
    }
    std::printf("  %5d %4d %6d %6.0f ms  %3s/%-3s  %11.2f  %4d %4d %4d ms\n", level, p.cut, p.floor,
                1000.0 * p.word_gap / kImageRate, p.cut_flag ? "yes" : "no",
                p.fast_flag ? "yes" : "no", syllables / std::max(sink.seconds(), 1e-9),
                p.pause_point, p.pause_comma, p.pause_colon);
  }
  return true;
}

// The database's units by LoudnessDb: the quietest, the loudest, the spread,
// and the lone consonants against the median unit.
bool ReportLoudness(const std::string& sound_dir) {
  std::vector<UnitRecording> units;
  std::string err;
  if (!ReadUnitDatabase(sound_dir + "/difones/DIFONES2.IND", sound_dir + "/difones/DIFONES2.DIF",
                        &units, &err)) {
    std::fprintf(stderr, "voice_coverage: %s\n", err.c_str());
    return false;
  }
  if (units.empty()) return false;
  std::vector<std::pair<double, std::string>> levels;
  for (const UnitRecording& unit : units) {
    levels.emplace_back(LoudnessDb(std::span<const uint8_t>(unit.samples)), unit.name);
  }
  std::sort(levels.begin(), levels.end());
  const double median = levels[levels.size() / 2].first;
  std::printf("unit loudness (RMS of the loudest 30 ms, dB of full scale): median %.1f, "
              "quietest %s %.1f, loudest %s %.1f, spread %.1f dB\n",
              median, levels.front().second.c_str(), levels.front().first,
              levels.back().second.c_str(), levels.back().first,
              levels.back().first - levels.front().first);
  std::printf("  lone consonants against the median:");
  for (const auto& [level, name] : levels) {
    if (name.find_first_of("AEIOU") == std::string::npos) {
      std::printf(" %s %+.1f", name.c_str(), level - median);
    }
  }
  std::printf("\n");
  return true;
}

int Run(int argc, char** argv) {
  bool show = false;
  bool check = false;
  bool rates = false;
  std::string hard_words;
  std::string config_dir;
  std::string marel_dir;
  double required = -1;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--show") {
      show = true;
    } else if (arg == "--check") {
      check = true;
    } else if (arg == "--rates") {
      rates = true;
    } else if (arg == "--hard-words" && i + 1 < argc) {
      hard_words = argv[++i];
    } else if (arg == "--marel" && i + 1 < argc) {
      marel_dir = argv[++i];
    } else if (arg == "--config" && i + 1 < argc) {
      config_dir = argv[++i];
    } else if (arg == "--require" && i + 1 < argc) {
      required = std::atof(argv[++i]);
    } else {
      args.push_back(arg);
    }
  }
  if (args.size() < 2) {
    std::fprintf(stderr,
                 "usage: voice_coverage [--show] [--require PERCENT] [--check] "
                 "[--hard-words FILE] [--marel DIR] [--rates] [--config DIR] SOUND_DIR "
                 "CORPUS...\n");
    return 2;
  }

  SilentSink sink;
  DiphoneVoice voice(sink);
  const std::string sound_dir = Utf8ToAnsi(args[0]);
  const int opened = voice.OpenFrom(sound_dir + "/letras", sound_dir + "/difones");
  if (opened != kDiphoneReady) {
    std::fprintf(stderr, "voice_coverage: cannot open the voice in %s (code %d)\n",
                 args[0].c_str(), opened);
    return 2;
  }

  std::string current_word;
  std::string shown_units;
  std::string missing_units;  // of the current word
  std::map<std::string, Miss> misses;
  voice.SetUnitObserver([&](const UnitRequest& request) {
    if (request.depth != 0) return;
    if (show) shown_units += " " + request.name + (request.found ? "" : "?");
    if (!request.found) {
      missing_units += " " + request.name;
      Miss& miss = misses[request.name];
      ++miss.count;
      if (miss.words.size() < 4) miss.words.insert(current_word);
    }
  });

  uint64_t word_count = 0;
  uint64_t stressed_words = 0;
  std::set<std::string> unsounded;  // --check: words asking for a unit the database lacks
  for (size_t f = 1; f < args.size(); ++f) {
    std::ifstream in(args[f], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "voice_coverage: cannot open %s\n", args[f].c_str());
      return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    for (const std::string& word : Words(Utf8ToAnsi(text.str()))) {
      ++word_count;
      current_word = AnsiToUtf8(word);
      shown_units.clear();
      missing_units.clear();
      const std::string phonetic = voice.TranscribeText(word);
      if (std::any_of(phonetic.begin(), phonetic.end(), IsStressedVowel)) ++stressed_words;
      const uint64_t found_before = voice.counts().direct;
      const uint64_t asked_before = Asked(voice.counts());
      voice.DiphoneSpeak(phonetic, false);
      if (check && Asked(voice.counts()) - asked_before != voice.counts().direct - found_before &&
          unsounded.insert(current_word).second) {
        std::fprintf(stderr, "voice_coverage: %s: %s %s asks for units the voice lacks:%s\n",
                     args[f].c_str(), current_word.c_str(), AnsiToUtf8(phonetic).c_str(),
                     missing_units.c_str());
      }
      if (show) {
        std::printf("%-20s %-34s%s\n", current_word.c_str(), AnsiToUtf8(phonetic).c_str(),
                    shown_units.c_str());
      }
    }
  }

  if (check) {
    if (unsounded.empty()) return 0;
    std::fprintf(stderr, "voice_coverage: %zu words ask for units the database lacks\n",
                 unsounded.size());
    return 1;
  }

  const UnitLookupCounts& c = voice.counts();
  const uint64_t total = Asked(c);
  std::printf("words %llu, unit look-ups %llu, units in the database %zu\n",
              static_cast<unsigned long long>(word_count), static_cast<unsigned long long>(total),
              voice.unit_count());
  std::printf("  found directly     %8llu  %6.2f%%\n", static_cast<unsigned long long>(c.direct),
              Percent(c.direct, total));
  std::printf("  through a fallback %8llu  %6.2f%%\n", static_cast<unsigned long long>(c.fallback),
              Percent(c.fallback, total));
  std::printf("  ended in noise     %8llu  %6.2f%%\n", static_cast<unsigned long long>(c.noise),
              Percent(c.noise, total));
  std::printf("  silent             %8llu  %6.2f%%\n", static_cast<unsigned long long>(c.silent),
              Percent(c.silent, total));
  std::printf("words with a stressed vowel %llu of %llu, %.2f%%\n",
              static_cast<unsigned long long>(stressed_words),
              static_cast<unsigned long long>(word_count), Percent(stressed_words, word_count));

  std::vector<std::pair<std::string, Miss>> ranked(misses.begin(), misses.end());
  std::sort(ranked.begin(), ranked.end(),
            [](const auto& a, const auto& b) { return a.second.count > b.second.count; });
  if (!ranked.empty()) std::printf("missing units (count, example words):\n");
  for (size_t i = 0; i < ranked.size() && i < 40; ++i) {
    std::string examples;
    for (const std::string& w : ranked[i].second.words) examples += " " + w;
    std::printf("  %-10s %6llu %s\n", ranked[i].first.c_str(),
                static_cast<unsigned long long>(ranked[i].second.count), examples.c_str());
  }

  if (!hard_words.empty()) {
    const auto diphone = [&voice](const std::string& word) {
      return AnsiToUtf8(voice.TranscribeText(Utf8ToAnsi(word)));
    };
    if (!ReportHardWords("console's own voice", hard_words, diphone)) return 2;
  }
  if (!hard_words.empty() && !marel_dir.empty()) {
    RuleSet rules(RuleVariant::kMarel);
    ExceptionTable exceptions(RuleVariant::kMarel);
    if (!rules.LoadRules(marel_dir + "/portug.nrl") ||
        !exceptions.LoadExceptions(marel_dir + "/portug.exc")) {
      std::fprintf(stderr, "voice_coverage: cannot read the Marel voice's data in %s\n",
                   marel_dir.c_str());
      return 2;
    }
    const auto marel = [&](const std::string& word) {
      return MarelBroad(WordsToPhonemes({"555|" + Utf8ToAnsi(word)}, rules, exceptions));
    };
    if (!ReportHardWords("Marel voice", hard_words, marel)) return 2;
  }
  if (rates && (!ReportRates(args[0], config_dir, {args.begin() + 1, args.end()}) ||
                !ReportLoudness(args[0]))) {
    return 2;
  }
  if (required >= 0 && (Percent(c.direct, total) < required || c.noise > 0)) return 1;
  return 0;
}

}  // namespace
}  // namespace morventa

int main(int argc, char** argv) { return morventa::Run(argc, argv); }
