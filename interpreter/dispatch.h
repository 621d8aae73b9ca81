// Line parsing and the command table: the language's vocabulary at a glance.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace morventa {

class Runtime;

// A command handler reads its trimmed argument with the scanners and reports
// success or failure.
using CommandHandler = bool (*)(Runtime& rt, std::string_view args);

struct Command {
  std::string_view keyword;  // Windows-1252, upper case
  CommandHandler handler;
};

// The whole vocabulary, joined from the rows each group of commands exports.
// Keywords are unique, so the one equal keyword is what an ordered search of
// the rows would find. They are grouped by their first byte, and a lookup
// compares only the few that share the word's first letter.
class CommandTable {
 public:
  // Every keyword fits in a buffer of this size.
  static constexpr size_t kLongestKeyword = 24;

  explicit CommandTable(std::initializer_list<std::span<const Command>> groups);
  CommandHandler Find(std::string_view upper_word) const;

 private:
  std::array<std::vector<const Command*>, 256> by_first_;
};

// Executes one script line. In nested mode (a single-line SE, CMD) the block
// words are refused.
bool ExecuteLine(Runtime& rt, std::string_view line, bool nested);
bool Dispatch(Runtime& rt, std::string_view word, std::string_view args);

// The handler of a command word as cut from a line (upper-cased here), or
// none.
CommandHandler FindHandler(const CommandTable& commands, std::string_view word);
// The words that open or close a block, refused in nested mode.
bool IsBlockWord(std::string_view word);
// A text grown past what the machine can hold ends the command, not the
// program: this says so, the line fails and the script's error report
// follows, and every file's lines still reach the disk.
void TellOutOfMemory(Runtime& rt, std::string_view word);

}  // namespace morventa
