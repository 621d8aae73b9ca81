#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>
#include <thread>
#include <utility>

extern char** environ;

namespace morventa {
namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks again where the kernel gives no pidfd to poll.
constexpr int kLookAgainMs = 5;

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The time poll may wait until the deadline: -1 without one, 0 once past.
// Rounded up, so that a wait never ends just before its deadline and spins.
int PollTimeout(Deadline deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

// Moves a descriptor above the standard three, where putting the child's
// streams in place cannot overwrite it.
int LiftAboveStandard(int& fd) {
  if (fd > 2) return 0;
  const int lifted = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (lifted < 0) return errno;
  close(fd);
  fd = lifted;
  return 0;
}

// The pipes of one start: the child's ends go to it and ours to the Process;
// whatever is left when Start returns is closed.
struct Pipes {
  int child[3] = {-1, -1, -1};
  int ours[3] = {-1, -1, -1};

  ~Pipes() {
    for (int& fd : child) CloseFd(fd);
    for (int& fd : ours) CloseFd(fd);
  }

  // A pipe for the child's standard stream: it reads 0 and writes 1 and 2.
  int Open(int stream) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return errno;
    const bool child_reads = stream == 0;
    child[stream] = ends[child_reads ? 0 : 1];
    ours[stream] = ends[child_reads ? 1 : 0];
    return LiftAboveStandard(child[stream]);
  }
};

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// write(2) that fails with EPIPE where the reader has gone, and never ends
// the program with SIGPIPE, whether or not the program ignores it: the
// signal is blocked in this thread for the write and, when the write raised
// it, taken back before the mask is restored. errno is the write's.
ssize_t WriteWithoutSigpipe(int fd, std::string_view data) {
  sigset_t sigpipe, old_mask, pending;
  sigemptyset(&sigpipe);
  sigaddset(&sigpipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &sigpipe, &old_mask);
  // One that was waiting already is not ours to take.
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE);
  const ssize_t written = write(fd, data.data(), data.size());
  const int write_error = errno;
  if (written < 0 && write_error == EPIPE && !was_pending) {
    const timespec no_wait{0, 0};
    while (sigtimedwait(&sigpipe, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  errno = write_error;
  return written;
}

// Reads what a pipe holds, keeping it in text (when there is one) up to max
// bytes. False once the pipe is at its end or broken.
bool ReadInto(int fd, std::string* text, size_t max) {
  char buffer[8192];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  if (text && text->size() < max) {
    text->append(buffer, std::min(static_cast<size_t>(n), max - text->size()));
  }
  return true;
}

void SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// What a pipe of ours holds now, without waiting: the bytes read, 0 at its
// end (or when it is closed), -1 with errno (EAGAIN: nothing yet).
ssize_t ReadNow(int fd, char* buffer, size_t size) {
  if (fd < 0) return 0;
  SetNonBlocking(fd);
  ssize_t n;
  do {
    n = read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

Process::~Process() { Release(); }

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      pidfd_(std::exchange(other.pidfd_, -1)),
      input_(std::exchange(other.input_, -1)),
      output_(std::exchange(other.output_, -1)),
      errors_(std::exchange(other.errors_, -1)),
      detached_(other.detached_),
      status_(other.status_) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    Release();
    pid_ = std::exchange(other.pid_, -1);
    pidfd_ = std::exchange(other.pidfd_, -1);
    input_ = std::exchange(other.input_, -1);
    output_ = std::exchange(other.output_, -1);
    errors_ = std::exchange(other.errors_, -1);
    detached_ = other.detached_;
    status_ = other.status_;
  }
  return *this;
}

int Process::Start(const std::vector<std::string>& argv, const ProcessOptions& options) {
  if (running()) return EBUSY;
  if (argv.empty() || argv[0].empty()) return ENOENT;

  Pipes pipes;
  SpawnActions actions;
  const ChildStream streams[3] = {options.input, options.output, options.errors};
  for (int stream = 0; stream < 3; ++stream) {
    int error;
    if (streams[stream] == ChildStream::kPipe) {
      error = pipes.Open(stream);
      if (error == 0) error = posix_spawn_file_actions_adddup2(actions.get(), pipes.child[stream], stream);
    } else if (streams[stream] == ChildStream::kDescriptor) {
      const int given = stream == 0 ? options.input_descriptor : options.output_descriptor;
      // Above the standard three, or putting one stream in place could
      // overwrite the descriptor another one is to take.
      if (given <= 2 || stream == 2) return EBADF;
      error = posix_spawn_file_actions_adddup2(actions.get(), given, stream);
    } else {
      error = posix_spawn_file_actions_addopen(actions.get(), stream, "/dev/null",
                                               stream == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    if (error != 0) return error;
  }
  // Descriptors opened without O_CLOEXEC (by a library, say) stay ours too.
  if (const int error = posix_spawn_file_actions_addclosefrom_np(actions.get(), 3)) return error;

  SpawnAttributes attributes;
  // Handlers go by themselves at exec; what we ignore or block would not.
  sigset_t every_signal, no_signal;
  sigfillset(&every_signal);
  sigemptyset(&no_signal);
  int flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (options.detached) flags |= POSIX_SPAWN_SETSID;
  if (const int error = posix_spawnattr_setflags(attributes.get(), static_cast<short>(flags))) return error;
  if (const int error = posix_spawnattr_setsigdefault(attributes.get(), &every_signal)) return error;
  if (const int error = posix_spawnattr_setsigmask(attributes.get(), &no_signal)) return error;

  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (const int error = posix_spawnp(&pid, args[0], actions.get(), attributes.get(), args.data(), environ)) {
    return error;
  }
  pid_ = pid;
  // The child cannot be collected behind our back, so its pid is still its own.
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  input_ = std::exchange(pipes.ours[0], -1);
  output_ = std::exchange(pipes.ours[1], -1);
  errors_ = std::exchange(pipes.ours[2], -1);
  detached_ = options.detached;
  status_ = -1;
  return 0;
}

bool Process::Communicate(std::string_view input, std::string* output, std::string* errors,
                          size_t max_collected, Deadline deadline) {
  if (input_ >= 0) {
    if (input.empty()) {
      CloseFd(input_);
    } else {
      fcntl(input_, F_SETFL, fcntl(input_, F_GETFL) | O_NONBLOCK);
    }
  }
  while (input_ >= 0 || output_ >= 0 || errors_ >= 0) {
    const int timeout = PollTimeout(deadline);
    if (timeout == 0) return false;
    pollfd ready[3] = {{input_, POLLOUT, 0}, {output_, POLLIN, 0}, {errors_, POLLIN, 0}};
    if (poll(ready, 3, timeout) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (ready[0].revents != 0) {
      const ssize_t n = WriteWithoutSigpipe(input_, input);
      if (n > 0) input.remove_prefix(static_cast<size_t>(n));
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || input.empty()) CloseFd(input_);
    }
    if (ready[1].revents != 0 && !ReadInto(output_, output, max_collected)) CloseFd(output_);
    if (ready[2].revents != 0 && !ReadInto(errors_, errors, max_collected)) CloseFd(errors_);
  }
  return true;
}

ssize_t Process::WriteInput(std::string_view data) {
  if (input_ < 0) {
    errno = EPIPE;
    return -1;
  }
  SetNonBlocking(input_);
  ssize_t n;
  do {
    n = WriteWithoutSigpipe(input_, data);
  } while (n < 0 && errno == EINTR);
  return n;
}

ssize_t Process::ReadOutput(char* buffer, size_t size) { return ReadNow(output_, buffer, size); }

ssize_t Process::ReadErrors(char* buffer, size_t size) { return ReadNow(errors_, buffer, size); }

void Process::CloseInput() { CloseFd(input_); }

bool Process::Wait(Deadline deadline) {
  if (!running()) return true;
  if (pidfd_ >= 0) {
    pollfd ended{pidfd_, POLLIN, 0};
    for (;;) {
      const int ready = poll(&ended, 1, PollTimeout(deadline));
      if (ready > 0) return Collect(0);
      if (ready == 0 || errno != EINTR) return false;
    }
  }
  for (;;) {
    if (Collect(WNOHANG)) return true;
    const int timeout = PollTimeout(deadline);
    if (timeout == 0) return false;
    if (timeout < 0) return Collect(0);
    poll(nullptr, 0, std::min(timeout, kLookAgainMs));
  }
}

void Process::Kill() {
  if (!running()) return;
  kill(pid_, SIGKILL);
  Collect(0);
}

void Process::CloseStreams() {
  CloseFd(input_);
  CloseFd(output_);
  CloseFd(errors_);
}

bool Process::Collect(int wait_flags) {
  int wait_status = 0;
  pid_t got;
  do {
    got = waitpid(pid_, &wait_status, wait_flags);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return false;
  // Not found (ECHILD) only where someone made children collect themselves
  // (SIGCHLD ignored): it has gone all the same, its status unknown.
  if (got < 0) {
    status_ = -1;
  } else {
    status_ = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  }
  pid_ = -1;
  CloseFd(pidfd_);
  return true;
}

void Process::Release() {
  CloseStreams();
  if (!running()) return;
  if (!detached_) {
    Kill();
    return;
  }
  if (Collect(WNOHANG)) return;
  // A detached program lives on (the user's browser, say); a thread of its
  // own collects it whenever it ends.
  CloseFd(pidfd_);
  try {
    std::thread([pid = pid_] {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: it stays a zombie once it ends, until we do.
  }
  pid_ = -1;
}

int Pipeline::Start(const std::vector<std::vector<std::string>>& stages) {
  Kill();
  if (stages.empty()) return ENOENT;
  // The read end of the pipe the stage now starting takes as its input.
  int carried = -1;
  const auto close_carried = [&carried] { CloseFd(carried); };
  for (size_t i = 0; i < stages.size(); ++i) {
    const bool last = i + 1 == stages.size();
    int ends[2] = {-1, -1};
    if (!last && pipe2(ends, O_CLOEXEC) != 0) {
      const int error = errno;
      close_carried();
      Kill();
      return error;
    }
    ProcessOptions options;
    options.input = i == 0 ? ChildStream::kPipe : ChildStream::kDescriptor;
    options.input_descriptor = carried;
    options.output = last ? ChildStream::kPipe : ChildStream::kDescriptor;
    options.output_descriptor = ends[1];
    Process process;
    const int error = process.Start(stages[i], options);
    close_carried();
    CloseFd(ends[1]);
    carried = ends[0];
    if (error != 0) {
      close_carried();
      Kill();
      return error;
    }
    stages_.push_back(std::move(process));
  }
  return 0;
}

ssize_t Pipeline::WriteInput(std::string_view data) {
  if (stages_.empty()) {
    errno = EPIPE;
    return -1;
  }
  return stages_.front().WriteInput(data);
}

ssize_t Pipeline::ReadOutput(char* buffer, size_t size) {
  if (stages_.empty()) return 0;
  return stages_.back().ReadOutput(buffer, size);
}

void Pipeline::Kill() {
  // Each one at once, so that none waits on a neighbour being collected.
  for (Process& stage : stages_) {
    if (stage.running()) kill(stage.pid(), SIGKILL);
  }
  for (Process& stage : stages_) stage.Kill();
  stages_.clear();
}

bool Pipeline::StageEnded() {
  const auto now = std::chrono::steady_clock::now();
  return std::any_of(stages_.begin(), stages_.end(), [now](Process& stage) { return stage.Wait(now); });
}

std::vector<pid_t> Pipeline::pids() const {
  std::vector<pid_t> pids;
  for (const Process& stage : stages_) pids.push_back(stage.pid());
  return pids;
}

std::string FindProgram(std::string_view program, std::string_view search_path) {
  if (program.empty()) return {};
  if (program.find('/') != std::string_view::npos) {
    std::string path(program);
    return IsExecutableFile(path) ? path : std::string();
  }
  for (;;) {
    const size_t colon = search_path.find(':');
    const std::string_view dir = search_path.substr(0, colon);
    std::string candidate = (dir.empty() ? std::string(".") : std::string(dir)) + "/" + std::string(program);
    if (IsExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) return {};
    search_path.remove_prefix(colon + 1);
  }
}

}  // namespace morventa
