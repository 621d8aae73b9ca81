// Runs a program of ours with given standard input, environment and working
// directory, and collects what it wrote and how it ended.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace morventa::testing {

struct ProgramResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& input,
                         const std::map<std::string, std::string>& env, const std::string& cwd,
                         int timeout_seconds = 60);

// Turns key notation into the bytes a terminal sends: text as it stands,
// "<Enter>", "<Esc>", "<Tab>", "<BS>", "<F1>".."<F12>", "<Up>", "<Down>",
// "<Left>", "<Right>", "<Home>", "<End>", "<PgUp>", "<PgDn>", "<Ins>", "<Del>",
// modifiers as "<C-Left>", "<S-Right>", "<C-S-Home>", "<C-a>" (Ctrl+letter),
// "<C-A-q>" (Ctrl+Alt+letter), "<lt>" for "<". Line breaks are ignored.
std::string KeyBytes(const std::string& notation);

// A program to start in a child, made whole before the fork: the test
// process has threads (servers of ours), and a child forked from it may
// take no lock another thread could have held at the fork (the allocator's,
// the environment's). Exec, in the child, only changes folder and runs
// argv[0] (a path) with this environment and env added; 127 when a step
// fails.
// The same, made in the child itself: only for a parent without threads.
[[noreturn]] void ExecProgram(const std::vector<std::string>& argv,
                              const std::map<std::string, std::string>& env, const std::string& cwd);

class PreparedProgram {
 public:
  PreparedProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                  const std::string& cwd);
  [[noreturn]] void Exec() const;

 private:
  std::vector<std::string> args_, vars_;
  std::vector<char*> argv_, envp_;
  std::string cwd_;
};
// A monotonic clock in milliseconds, for the sessions' deadlines.
int64_t NowMs();
// The sessions' waits: takes steps, each given the milliseconds left, until
// done() holds; done() once more when the deadline passes or a step says
// nothing more can come (returns false).
bool WaitWithDeadline(int timeout_ms, const std::function<bool()>& done,
                      const std::function<bool(int left_ms)>& step);

// A fresh empty directory under the test temporary directory.
std::string MakeTempDir();
std::string ReadFile(const std::string& path);
// Creates the folders on the way; throws when the file cannot be written.
void WriteFile(const std::string& path, std::string_view contents);

// What `apertium -u A [| apertium -u B ...]` gives for the text from a
// shell: the reference the local translator is held to.
std::string ApertiumFromShell(const std::vector<std::string>& modes, const std::string& text);

}  // namespace morventa::testing
