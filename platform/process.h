// Child processes: the one place where programs are started, fed, waited for
// and collected.
//
// Every child starts clean, whatever this program did to itself: each signal
// it can catch at its default disposition (we ignore SIGPIPE, a shell script
// under us must not), no signal blocked, and none of our descriptors beyond
// its standard three, which go to pipes of ours or to /dev/null. Nothing here
// ends this program with SIGPIPE when a child goes away before taking its
// input: the write fails instead.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morventa {

// When a wait gives up; none waits for as long as it takes.
using Deadline = std::optional<std::chrono::steady_clock::time_point>;

// Where one of a child's standard streams goes: nowhere, a pipe of ours, or
// a descriptor given (the end of a pipe between two children, say).
enum class ChildStream { kNull, kPipe, kDescriptor };

struct ProcessOptions {
  ChildStream input = ChildStream::kNull;
  ChildStream output = ChildStream::kNull;
  ChildStream errors = ChildStream::kNull;
  // A session of its own, without our terminal: the terminal's signals and
  // our end do not reach it, and it is left running when its Process goes.
  bool detached = false;
  // With kDescriptor: what the child's input and output are put on. They
  // stay ours, open, for the caller to close.
  int input_descriptor = -1;
  int output_descriptor = -1;
};

// Owns one child. A child still running when its Process goes is ended and
// collected at once, unless it was detached: then it is left to run and
// collected whenever it ends. Either way no zombie stays behind and nothing
// blocks for long.
class Process {
 public:
  Process() = default;
  ~Process();
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Runs argv[0] with the arguments that follow. A program named without a
  // "/" is looked for on the PATH of the environment the child inherits, as a
  // shell would. 0 when it runs, or the errno why it could not (ENOENT: no
  // such program; EACCES: not executable; EBUSY: this Process holds a child).
  int Start(const std::vector<std::string>& argv, const ProcessOptions& options);

  // Writes input to the child's standard input and closes it, while
  // collecting what it writes on its standard output and error output (at
  // most max_collected bytes of each is kept, the rest is read and dropped;
  // a null string drops everything). True when the child closed both, false
  // when the deadline came first. A child that stops reading only makes the
  // rest of the input go unwritten.
  bool Communicate(std::string_view input, std::string* output, std::string* errors,
                   size_t max_collected, Deadline deadline);

  // A conversation held step by step, for a child that answers as it is fed
  // (a synthesizer): nothing here blocks. Writes what the child's input
  // takes now: the bytes written, or -1 with errno (EAGAIN: the pipe is full;
  // EPIPE: the child has gone).
  ssize_t WriteInput(std::string_view data);
  // Reads what its output holds now: the bytes read, 0 at its end, or -1 with
  // errno (EAGAIN: nothing yet).
  ssize_t ReadOutput(char* buffer, size_t size);
  // The same for its error output.
  ssize_t ReadErrors(char* buffer, size_t size);
  // Ends its input, so that the child sees the end of it.
  void CloseInput();
  // Our ends of the pipes, for poll(2); -1 when there is none or it is closed.
  int input_descriptor() const { return input_; }
  int output_descriptor() const { return output_; }

  // Waits for the child to end and collects it; false when the deadline came
  // first. With a deadline already past it only looks.
  bool Wait(Deadline deadline = std::nullopt);
  // Ends the child at once (SIGKILL) and collects it.
  void Kill();

  // Started and not yet collected.
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Once collected: the exit status, or 128 + the signal that ended it.
  int status() const { return status_; }

 private:
  void CloseStreams();
  // Takes the child's exit (waitpid with the flags given); false while it
  // still runs.
  bool Collect(int wait_flags);
  // Ends a child still held, or leaves a detached one to run, as the
  // destructor does.
  void Release();

  pid_t pid_ = -1;
  // Readable when the child has ended; -1 where the kernel has none.
  int pidfd_ = -1;
  // Our ends of the pipes asked for, -1 for the others and once closed.
  int input_ = -1;
  int output_ = -1;
  int errors_ = -1;
  bool detached_ = false;
  int status_ = -1;
};

// Programs joined each one's output to the next one's input, as a shell's
// "a | b | c" would join them, with no shell: our pipe feeds the first, the
// last one's output comes to a pipe of ours, and error output goes nowhere.
// The programs live as long as the Pipeline, which ends them all when it
// goes.
class Pipeline {
 public:
  // Starts every stage (argv each, UTF-8, found as Process::Start finds
  // them): 0, or the errno why one could not start, and then none runs.
  int Start(const std::vector<std::vector<std::string>>& stages);

  // As Process's: what the first one's input takes now, what the last one's
  // output holds now, without waiting.
  ssize_t WriteInput(std::string_view data);
  ssize_t ReadOutput(char* buffer, size_t size);
  // Ends the first one's input; the end passes down as each one ends.
  void CloseInput() {
    if (!stages_.empty()) stages_.front().CloseInput();
  }
  int input_descriptor() const { return stages_.empty() ? -1 : stages_.front().input_descriptor(); }
  int output_descriptor() const { return stages_.empty() ? -1 : stages_.back().output_descriptor(); }

  // Ends every stage at once (SIGKILL) and collects them.
  void Kill();
  // Started and not yet killed.
  bool running() const { return !stages_.empty(); }
  // Whether a stage has ended (looks without waiting). Whatever the stages
  // after it said since may be only what they say at the end of their input.
  bool StageEnded();
  // The stages' processes, first to last (for tests: to stop or end one).
  std::vector<pid_t> pids() const;

 private:
  std::vector<Process> stages_;
};

// The file a program name leads to on a search path ("dir:dir:...", an empty
// entry meaning the current directory), as a shell would find it: the first
// executable file. A name with a "/" is taken as it stands. Empty when there
// is none.
std::string FindProgram(std::string_view program, std::string_view search_path);

}  // namespace morventa
