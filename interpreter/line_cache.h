// The run loop's memory of the stored lines: each line's command word,
// handler and argument text are cut once, and for the commands loops are made
// of, what their arguments read as. Only what a line's text alone decides is
// kept, and all of it is forgotten when a stored line changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/dispatch.h"
#include "interpreter/script_store.h"

namespace morventa {

class Runtime;

// A command's arguments worked out once; running them is running the
// command on the line's text, in the same order and with the same failures.
class CompiledArgs {
 public:
  virtual ~CompiledArgs() = default;
  virtual bool Run(Runtime& rt) const = 0;
};

// Works out a command's trimmed argument text; null when the text must be
// read again every time (the handler then does it). The command table is
// for a line that runs a line of its own (a single-line SE).
using ArgsCompiler = std::unique_ptr<CompiledArgs> (*)(std::string_view args, const CommandTable& commands);

struct CompiledCommand {
  CommandHandler handler;
  ArgsCompiler compile;
};

// One line as ExecuteLine cuts it.
struct CachedLine {
  bool cut = false;         // worked out from the text
  bool skip = false;        // empty, a comment or a label line
  bool block_word = false;  // refused when run inside another line
  std::string word;         // the command word as cut
  CommandHandler handler = nullptr;  // none: the word names no command
  std::string_view args;    // trimmed, inside the stored text
  std::unique_ptr<CompiledArgs> compiled;
};

// Cuts a line; the text must outlive the result.
CachedLine CutLine(std::string_view line, const CommandTable& commands);

class LineCache {
 public:
  // Line n of the store, cut on its first run.
  const CachedLine& Line(const ScriptStore& store, int n, const CommandTable& commands) {
    const size_t at = static_cast<size_t>(n);
    if (revision_ == store.revision() && at < count_ && lines_[at].cut) return lines_[at];
    return Cut(store, n, commands);
  }

 private:
  const CachedLine& Cut(const ScriptStore& store, int n, const CommandTable& commands);

  uint64_t revision_ = UINT64_MAX;
  // One entry for every stored line, made when the lines change: an entry
  // never moves while a line runs.
  std::vector<CachedLine> lines_;
  size_t count_ = 0;  // lines_.size(), kept to spare a division on every line
};

// ExecuteLine for a line already cut.
bool ExecuteCachedLine(Runtime& rt, const CachedLine& line, bool nested);

}  // namespace morventa
