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
// Several texts may be under way at once, each translated on its own and
// answered in the order they were given: while the second pair works on one
// text, the first works on the next, and the machine's processors share the
// work as a shell's pipeline would share it. Nothing here blocks: Poll moves
// every text on as far as the programs let it. Used from the program thread
// alone.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/descriptor_set.h"
#include "platform/process.h"

namespace morventa {

struct LocalTranslatorSettings {
  // Where the language data and its modes/ folder are (APERTIUM_DATADIR,
  // as for the apertium command; /usr/share/apertium when unset).
  std::string data_dir = "/usr/share/apertium";
  // Where its programs are looked for (a PATH value).
  std::string search_path = "/usr/bin:/bin";
  // Texts under way whose programs neither take nor give a byte for this
  // long have stopped answering.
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
  // Where the oldest text given stands.
  enum class State {
    kIdle,     // none under way or waiting to be taken
    kWorking,
    kDone,     // TakeResult has it
    kEnded,    // a program of the pair ended, or could not start: every
               // text under way is lost
    kSilent,   // the programs stopped answering (silence_limit): the same
  };

  explicit LocalTranslator(LocalTranslatorSettings settings = {});
  ~LocalTranslator();
  LocalTranslator(const LocalTranslator&) = delete;
  LocalTranslator& operator=(const LocalTranslator&) = delete;

  // Whether the text of one language can be translated here into another.
  // Languages by their two-letter codes: pt, es, en, fr, it; a language into
  // itself needs nothing and stays as it is.
  LocalPairCheck Check(std::string_view from, std::string_view to);
  // Check, and start the pair's programs now, so that the first text does
  // not wait for their dictionaries to load.
  LocalPairCheck Prepare(std::string_view from, std::string_view to);

  // Gives a UTF-8 text (lines ended by "\n") to translate after those
  // already given. Texts of another pair than those under way end those
  // first; after a failure, the failure is forgotten. A pair that is not
  // ready fails at once.
  void Begin(std::string_view from, std::string_view to, std::string text);
  // Moves every text on without waiting; where the oldest stands.
  State Poll();
  State state() const;
  // Texts given and not yet taken.
  size_t pending() const { return requests_.size(); }
  // Readable when Poll has something to do; -1 when nothing is under way.
  int descriptor() const;
  // The oldest text's translation once it is kDone, as the apertium
  // commands give it (UTF-8); the next text becomes the oldest.
  std::string TakeResult();
  // Gives up every text. Programs in the middle of one are ended, so that
  // what they still had to say is never taken for another's; they start
  // again when next needed.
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
  using Stages = std::vector<std::vector<std::string>>;
  // A pair's programs as the mode file gives them, found on the path.
  struct ModeStages {
    Stages stages;
    std::vector<std::string> missing;  // packages
  };
  // One step of a translation: a one-shot filter (deformatter, reformatter)
  // or a pair's running programs.
  struct Step {
    std::string filter;          // the filter program's path, or empty
    const Mode* mode = nullptr;  // or the pair
  };
  struct Request {
    std::vector<Step> steps;
    size_t step = 0;
    bool started = false;
    // What the step takes, how much of it went in, what came out so far.
    std::string input;
    size_t written = 0;
    std::string output;
    Process filter;
    // What ends its answer from a pair (see StartStep).
    std::string mark;
  };
  // A pair's programs and the texts they are working on, in order: those
  // still being written to them, and those whose answers are to come.
  struct Running {
    Pipeline pipeline;
    std::deque<Request*> writing;
    std::deque<Request*> answering;
  };

  static Route FindRoute(std::string_view from, std::string_view to);
  ModeStages ReadMode(const Mode& mode) const;
  LocalPairCheck CheckRoute(const Route& route, std::vector<Stages>* stages);
  // Starts the programs of the route's pairs not yet running, and ends
  // those of pairs the route does not use. False when one could not start.
  bool RunRoute(const Route& route, const std::vector<Stages>& stages);
  // Moves one text or one pair on as far as it goes; true when a byte or a
  // step moved.
  bool AdvanceFilter(Request& request);
  // Writes what a filter or a pair takes now of the rest of the step's
  // input: true when a byte went in; *gone when the program has gone.
  template <typename Writer>
  static bool WriteRest(Request& request, Writer& writer, bool* gone);
  bool AdvancePair(Running& running);
  void StartStep(Request& request);
  void FinishStep(Request& request);
  void Fail(State why);

  LocalTranslatorSettings settings_;
  std::string deformatter_;
  std::string reformatter_;
  std::map<std::string, Running, std::less<>> running_;
  // The pairs of the texts under way: another route ends them.
  std::vector<const Mode*> route_;

  std::deque<std::unique_ptr<Request>> requests_;
  // Set when the texts under way were lost, until the next Begin or Cancel.
  State failure_ = State::kIdle;
  bool failed_ = false;
  // What Poll waits on: the pairs' outputs and the filters'.
  DescriptorSet readable_;
  // The texts' marks, numbered.
  uint64_t marks_ = 0;
  std::chrono::steady_clock::time_point last_progress_;
};

}  // namespace morventa
