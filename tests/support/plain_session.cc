#include "tests/support/plain_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/run_program.h"

namespace morventa::testing {
PlainSession::PlainSession(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& env, const std::string& cwd) {
  int in_pipe[2], out_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) || pipe2(out_pipe, O_CLOEXEC)) throw std::runtime_error("pipe");
  const PreparedProgram program(argv, env, cwd);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    program.Exec();
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  in_ = in_pipe[1];
  out_ = out_pipe[0];
  signal(SIGPIPE, SIG_IGN);
}

PlainSession::~PlainSession() {
  if (in_ >= 0) close(in_);
  if (!exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(out_);
}

bool PlainSession::Pump(int timeout_ms) {
  if (out_ < 0) return false;
  pollfd fd{out_, POLLIN, 0};
  if (poll(&fd, 1, timeout_ms) <= 0) return true;
  char buf[8192];
  const ssize_t n = read(out_, buf, sizeof buf);
  if (n > 0) {
    output_.append(buf, static_cast<size_t>(n));
    return true;
  }
  // The output closed: the program is ending.
  int status = 0;
  waitpid(pid_, &status, 0);
  exited_ = true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  close(out_);
  out_ = -1;
  return false;
}

bool PlainSession::WaitUntil(const std::function<bool()>& done, int timeout_ms) {
  return WaitWithDeadline(timeout_ms, done, [this](int left) { return Pump(std::min(left, 50)); });
}

bool PlainSession::WaitForOutput(const std::string& utf8, int timeout_ms) {
  size_t at = std::string::npos;
  const bool ok = WaitUntil([&] { return (at = output_.find(utf8, found_)) != std::string::npos; }, timeout_ms);
  if (ok) found_ = at + utf8.size();
  return ok;
}

void PlainSession::Send(const std::string& bytes) {
  size_t written = 0;
  while (in_ >= 0 && written < bytes.size()) {
    const ssize_t n = write(in_, bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
}

void PlainSession::CloseInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

int PlainSession::WaitExit(int timeout_ms) {
  const bool ended = WaitWithDeadline(timeout_ms, [this] { return exited_; }, [this](int left) {
    Pump(left);
    return true;
  });
  return ended ? status_ : -1;
}

}  // namespace morventa::testing
