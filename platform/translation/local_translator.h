// Translation on this machine, with nothing sent anywhere: Apertium, the
// free rule-based engine Debian packages, run as the `apertium` command runs
// it for plain text with unknown words left unmarked (`apertium -u PAIR`),
// but without its shell: the text format's deformatter, the pair's programs
// and the reformatter, started through the process module.
//
// The pair's programs load their dictionaries once and stay running between
// texts in their null-flush mode (-z): a text goes in ended by a NUL, its
// translation comes out ended by one. The deformatter and the reformatter
// take one text each and are started anew for it; they load nothing.
// Languages without a pair of their own go through Spanish, as
// `apertium -u pt-es | apertium -u spa-eng` would.
//
// Nothing here blocks: Poll moves a translation on as far as the programs
// let it and says where it stands. Used from the program thread alone.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace morventa {

struct LocalTranslatorSettings {
  // Where the language data and its modes/ folder are (APERTIUM_DATADIR,
  // as for the apertium command; /usr/share/apertium when unset).
  std::string data_dir = "/usr/share/apertium";
  // Where its programs are looked for (a PATH value).
  std::string search_path = "/usr/bin:/bin";
  // A translation whose programs neither take nor give a byte for this long
  // has stopped answering.
  std::chrono::milliseconds silence_limit{30000};
};

enum class LocalPairStatus {
  kReady,
  // A language the engine has no pair for (German), or an unknown code.
  kNoPair,
  // The engine or the pair's data is not installed: see the packages.
  kNotInstalled,
};

struct LocalPairCheck {
  LocalPairStatus status = LocalPairStatus::kNoPair;
  // With kNotInstalled, the Debian packages to install, each once.
  std::vector<std::string> packages;
};

class LocalTranslator {
 public:
  enum class State {
    kIdle,     // nothing asked, or the last one given up
    kWorking,
    kDone,     // TakeResult has it
    kEnded,    // a program of the pair ended, or could not start
    kSilent,   // the programs stopped answering (silence_limit)
  };

  explicit LocalTranslator(LocalTranslatorSettings settings = {});
  LocalTranslator(const LocalTranslator&) = delete;
  LocalTranslator& operator=(const LocalTranslator&) = delete;

  // Whether the text of one language can be translated here into another.
  // Languages by their two-letter codes: pt, es, en, fr, it; a language into
  // itself needs nothing and stays as it is.
  LocalPairCheck Check(std::string_view from, std::string_view to);
  // Check, and start the pair's programs now, so that the first text does
  // not wait for their dictionaries to load.
  LocalPairCheck Prepare(std::string_view from, std::string_view to);

  // Starts translating a UTF-8 text (lines ended by "\n"); a translation
  // still under way is given up. A pair that is not ready ends at once.
  void Begin(std::string_view from, std::string_view to, std::string text);
  // Moves the translation on without waiting, and says where it stands.
  State Poll();
  State state() const { return state_; }
  // Readable when Poll has something to do; -1 when nothing is under way.
  int descriptor() const;
  // The translation once kDone, as the apertium commands give it (UTF-8).
  std::string TakeResult();
  // Gives up the translation under way. Programs in the middle of it are
  // ended, so that what they still had to say is never taken for the next
  // one's; they start again when next needed.
  void Cancel();

  // The processes of the pairs' programs now running (for tests).
  std::vector<pid_t> pids() const;

  // A direction the engine has (defined where its table is).
  struct Mode;

 private:
  struct Route {
    bool known = false;
    std::vector<const Mode*> modes;  // none: a language into itself
  };
  // A pair's programs as the mode file gives them, found on the path.
  struct ModeStages {
    std::vector<std::vector<std::string>> stages;
    std::vector<std::string> missing;  // packages
  };
  // One step of a translation: a one-shot filter (deformatter, reformatter)
  // or a pair's running programs.
  struct Step {
    std::string filter;          // the filter program's path, or empty
    const Mode* mode = nullptr;  // or the pair
  };

  static Route FindRoute(std::string_view from, std::string_view to);
  ModeStages ReadMode(const Mode& mode) const;
  LocalPairCheck CheckRoute(const Route& route, std::vector<std::vector<std::vector<std::string>>>* stages);
  // Starts the programs of the route's pairs not yet running, and ends
  // those of pairs the route does not use. False when one could not start.
  bool RunRoute(const Route& route, const std::vector<std::vector<std::vector<std::string>>>& stages);
  void StartStep();
  // One round of writing and reading; true when something moved.
  bool Advance();
  void Fail(State why);

  LocalTranslatorSettings settings_;
  std::string deformatter_;
  std::string reformatter_;
  std::map<std::string, Pipeline, std::less<>> running_;

  State state_ = State::kIdle;
  std::vector<Step> steps_;
  size_t step_ = 0;
  bool step_started_ = false;
  std::string input_;
  size_t written_ = 0;
  std::string output_;
  Process filter_;
  std::chrono::steady_clock::time_point last_progress_;
};

}  // namespace morventa
