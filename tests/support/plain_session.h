// Runs a program of ours in the plain console, its standard input and output
// pipes held by the test, for a conversation: the test reads what the
// program wrote and answers as a person with a screen reader would, key by
// key when a step waits for something (a beep that drops keys typed ahead,
// an answer from a service). Every wait reads output until a condition
// holds or a deadline passes; nothing sleeps.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace morventa::testing {

class PlainSession {
 public:
  static constexpr int kDeadlineMs = 30000;

  PlainSession(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               const std::string& cwd);
  ~PlainSession();
  PlainSession(const PlainSession&) = delete;
  PlainSession& operator=(const PlainSession&) = delete;

  pid_t pid() const { return pid_; }
  // Everything the program wrote to its standard output so far.
  const std::string& output() const { return output_; }

  // Reads output until done() holds; false when the deadline passed first
  // or the program ended without it holding.
  bool WaitUntil(const std::function<bool()>& done, int timeout_ms = kDeadlineMs);
  // Waits until the output holds text beyond everything earlier waits found.
  bool WaitForOutput(const std::string& utf8, int timeout_ms = kDeadlineMs);

  void Send(const std::string& bytes);
  // No more input: the program reads the end of it.
  void CloseInput();
  // Reads output until the program ends; its exit status, 128 + the signal
  // that killed it, or -1 at the deadline.
  int WaitExit(int timeout_ms = kDeadlineMs);

 private:
  // Reads what is there within timeout_ms; false when nothing more can come.
  bool Pump(int timeout_ms);

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string output_;
  size_t found_ = 0;
  bool exited_ = false;
  int status_ = -1;
};

}  // namespace morventa::testing
