// Child processes started through Process: what they inherit from us
// (signals, descriptors, session), what goes in and comes out, how waits end,
// and that nothing is left behind.
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_program.h"

namespace morventa::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Far more than any child here needs; only a fault reaches it.
constexpr auto kGenerous = 30s;
constexpr auto kShort = 200ms;

const ProcessOptions kAllPipes{ChildStream::kPipe, ChildStream::kPipe, ChildStream::kPipe, false};

// For one test, signals set as a program of ours may have them: at a
// disposition, and blocked in this thread or not.
class ParentSignals {
 public:
  ParentSignals(std::vector<int> signals, void (*disposition)(int), bool blocked) {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : signals) {
      struct sigaction action {};
      action.sa_handler = disposition;
      sigaction(signal_number, &action, &old_actions_[signal_number]);
      sigaddset(&set, signal_number);
    }
    pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &set, &old_mask_);
  }
  ~ParentSignals() {
    for (const auto& [signal_number, action] : old_actions_) sigaction(signal_number, &action, nullptr);
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  }

 private:
  std::map<int, struct sigaction> old_actions_;
  sigset_t old_mask_;
};

struct Outcome {
  bool ended = false;  // closed its output and ended within the time
  int status = -1;
  std::string out, err;
};

Outcome RunChild(const std::vector<std::string>& argv, std::string_view input = {},
            const ProcessOptions& options = kAllPipes, size_t max_collected = 1 << 24) {
  Outcome outcome;
  Process child;
  const int error = child.Start(argv, options);
  EXPECT_EQ(error, 0) << argv[0] << ": " << strerror(error);
  const auto deadline = Clock::now() + kGenerous;
  outcome.ended = child.Communicate(input, &outcome.out, &outcome.err, max_collected, deadline) &&
                  child.Wait(deadline);
  outcome.status = child.status();
  return outcome;
}

// A field of /proc/self/status as the child saw it.
std::string StatusField(const std::string& status, const std::string& name) {
  std::istringstream lines(status);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(name + ":")) return line.substr(line.find_first_not_of(" \t", name.size() + 1));
  }
  return "(no " + name + ")";
}

// The signals of a /proc/self/status set ("SigIgn", "SigBlk") that a program
// can use. The C library keeps two just below SIGRTMIN for itself, and its
// posix_spawn leaves them ignored in every child: they are no program's to
// catch, and the library in the child takes them back when it needs them.
uint64_t UsableSignals(const std::string& status, const std::string& name) {
  uint64_t usable = 0;
  for (int signal_number = 1; signal_number <= SIGRTMAX; ++signal_number) {
    if (signal_number < 32 || signal_number >= SIGRTMIN) usable |= uint64_t{1} << (signal_number - 1);
  }
  return std::stoull(StatusField(status, name), nullptr, 16) & usable;
}

bool Gone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

TEST(ProcessSignals, NothingWeIgnoreOrBlockReachesTheChild) {
  // The console ignores SIGPIPE for its sockets; a front end may hold others.
  ParentSignals ignored({SIGPIPE, SIGINT, SIGQUIT}, SIG_IGN, true);
  ParentSignals blocked({SIGUSR1, SIGCHLD, SIGTERM}, SIG_DFL, true);
  const Outcome status = RunChild({"cat", "/proc/self/status"});
  ASSERT_TRUE(status.ended);
  EXPECT_EQ(UsableSignals(status.out, "SigIgn"), 0u);
  EXPECT_EQ(UsableSignals(status.out, "SigBlk"), 0u);
}

// A shell cannot undo a signal ignored when it started, so a script run by us
// would live on where it should end.
class SignalInChild : public ::testing::TestWithParam<int> {};

TEST_P(SignalInChild, EndsAShellAsItWould) {
  const int signal_number = GetParam();
  ParentSignals ignored({signal_number}, SIG_IGN, true);
  const Outcome shell = RunChild({"sh", "-c", "kill -" + std::to_string(signal_number) + " $$; echo vivo"});
  ASSERT_TRUE(shell.ended);
  EXPECT_EQ(shell.out, "");
  EXPECT_EQ(shell.status, 128 + signal_number);
}

INSTANTIATE_TEST_SUITE_P(Process, SignalInChild, ::testing::Values(SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGUSR1),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

struct ExchangeCase {
  const char* what;
  std::vector<std::string> argv;
  std::string input;
  size_t max_collected;
  std::string out, err;
  int status;
};

class Exchange : public ::testing::TestWithParam<ExchangeCase> {};

// Whether or not we ignore SIGPIPE ourselves: a child that goes away before
// taking its input must not take us with it.
TEST_P(Exchange, InputGoesInAndOutputComesOut) {
  const ExchangeCase& c = GetParam();
  SCOPED_TRACE(c.what);
  for (auto disposition : {SIG_DFL, SIG_IGN}) {
    SCOPED_TRACE(disposition == SIG_IGN ? "SIGPIPE ignored" : "SIGPIPE at its default");
    ParentSignals sigpipe({SIGPIPE}, disposition, false);
    const Outcome child = RunChild(c.argv, c.input, kAllPipes, c.max_collected);
    EXPECT_TRUE(child.ended);
    EXPECT_EQ(child.out, c.out);
    EXPECT_EQ(child.err, c.err);
    EXPECT_EQ(child.status, c.status);
  }
}

const std::string kMegabyte = [] {
  std::string text;
  for (int i = 0; text.size() < (1 << 20); ++i) text += std::to_string(i) + "\n";
  return text;
}();

const ExchangeCase kExchanges[] = {
    {"text", {"cat"}, "ação\nfim", 1 << 24, "ação\nfim", "", 0},
    {"more than a pipe holds, both ways at once", {"cat"}, kMegabyte, 1 << 24, kMegabyte, "", 0},
    {"no input is the end of the input", {"cat"}, "", 1 << 24, "", "", 0},
    {"output, error output and status apart",
     {"sh", "-c", "echo saída; echo erro >&2; exit 3"}, "", 1 << 24, "saída\n", "erro\n", 3},
    {"a child that takes none of its input", {"true"}, kMegabyte, 1 << 24, "", "", 0},
    {"a child that stops reading and goes on",
     {"sh", "-c", "head -c 5 >/dev/null; exec 0<&-; echo lido"}, kMegabyte, 1 << 24, "lido\n", "", 0},
    {"output past the limit is read and dropped",
     {"head", "-c", "100000", "/dev/zero"}, "", 1000, std::string(1000, '\0'), "", 0},
};
INSTANTIATE_TEST_SUITE_P(Process, Exchange, ::testing::ValuesIn(kExchanges),
                         [](const auto& test) { return std::to_string(test.index); });

// A child fed line by line, as a synthesizer is: nothing waits, and a child
// that has gone only makes the write fail, whatever we do with SIGPIPE.
TEST(ProcessStepByStep, NeitherWritesNorReadsWait) {
  for (auto disposition : {SIG_DFL, SIG_IGN}) {
    SCOPED_TRACE(disposition == SIG_IGN ? "SIGPIPE ignored" : "SIGPIPE at its default");
    ParentSignals sigpipe({SIGPIPE}, disposition, false);
    Process child;
    ASSERT_EQ(child.Start({"cat"}, kAllPipes), 0);
    char buffer[64];
    EXPECT_EQ(child.ReadOutput(buffer, sizeof buffer), -1);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(child.WriteInput("ação\n"), 7);
    pollfd ready{child.output_descriptor(), POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, -1), 1);
    ASSERT_EQ(child.ReadOutput(buffer, sizeof buffer), 7);
    EXPECT_EQ(std::string(buffer, 7), "ação\n");
    // A full pipe takes what fits and then nothing.
    const std::string lots(1 << 20, 'x');
    const ssize_t taken = child.WriteInput(lots);
    EXPECT_GT(taken, 0);
    EXPECT_LT(taken, static_cast<ssize_t>(lots.size()));
    child.CloseInput();
    EXPECT_EQ(child.input_descriptor(), -1);
    ssize_t echoed = 0, n;
    while ((n = child.ReadOutput(buffer, sizeof buffer)) != 0) {
      if (n > 0) echoed += n;
      if (n < 0) {
        ASSERT_EQ(poll(&ready, 1, -1), 1);
      }
    }
    EXPECT_EQ(echoed, taken);
    ASSERT_TRUE(child.Wait(Clock::now() + kGenerous));
    EXPECT_EQ(child.WriteInput("x"), -1);
    EXPECT_EQ(errno, EPIPE);

    Process gone;
    ASSERT_EQ(gone.Start({"true"}, kAllPipes), 0);
    ASSERT_TRUE(gone.Wait(Clock::now() + kGenerous));
    EXPECT_EQ(gone.WriteInput("x"), -1);
    EXPECT_EQ(errno, EPIPE);
  }
}

struct DeadlineCase {
  const char* what;
  bool (*wait)(Process&, Deadline);
};

class NeverEnding : public ::testing::TestWithParam<DeadlineCase> {};

TEST_P(NeverEnding, WaitsEndAtTheDeadlineAndKillEndsTheChild) {
  Process child;
  ASSERT_EQ(child.Start({"sleep", "3600"}, kAllPipes), 0);
  const auto start = Clock::now();
  EXPECT_FALSE(GetParam().wait(child, start + kShort));
  EXPECT_GE(Clock::now() - start, kShort);
  EXPECT_LT(Clock::now() - start, kGenerous);
  EXPECT_TRUE(child.running());
  EXPECT_FALSE(child.Wait(Clock::now() - 1s)) << "a deadline past only looks";
  child.Kill();
  EXPECT_FALSE(child.running());
  EXPECT_EQ(child.status(), 128 + SIGKILL);
}

const DeadlineCase kDeadlines[] = {
    {"wait", [](Process& p, Deadline d) { return p.Wait(d); }},
    {"exchange", [](Process& p, Deadline d) { return p.Communicate("x", nullptr, nullptr, 0, d); }},
};
INSTANTIATE_TEST_SUITE_P(Process, NeverEnding, ::testing::ValuesIn(kDeadlines),
                         [](const auto& test) { return std::string(test.param.what); });

struct LeftCase {
  bool detached;
  bool outlives;
};

class LeftRunning : public ::testing::TestWithParam<LeftCase> {};

// Gone means collected: a zombie would still take signals.
TEST_P(LeftRunning, OnlyADetachedChildOutlivesItsProcess) {
  pid_t pid;
  {
    Process child;
    ASSERT_EQ(child.Start({"sleep", "3600"}, ProcessOptions{.detached = GetParam().detached}), 0);
    pid = child.pid();
  }
  EXPECT_EQ(!Gone(pid), GetParam().outlives);
  if (!Gone(pid)) kill(pid, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Process, LeftRunning, ::testing::Values(LeftCase{false, false}, LeftCase{true, true}),
                         [](const auto& test) { return test.param.detached ? "detached" : "attached"; });

TEST(ProcessSession, ADetachedChildLeadsASessionOfItsOwn) {
  for (const bool detached : {false, true}) {
    ProcessOptions options = kAllPipes;
    options.detached = detached;
    Process child;
    ASSERT_EQ(child.Start({"cat", "/proc/self/stat"}, options), 0);
    const pid_t pid = child.pid();
    std::string stat;
    ASSERT_TRUE(child.Communicate({}, &stat, nullptr, 4096, Clock::now() + kGenerous) && child.Wait());
    // After the command's name: state, parent, process group, session.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string state;
    pid_t parent, group, session;
    fields >> state >> parent >> group >> session;
    EXPECT_EQ(session, detached ? pid : getsid(0)) << (detached ? "detached" : "attached");
  }
}

TEST(ProcessDescriptors, OnlyTheStandardThreeAreInherited) {
  // Opened as a library might, without O_CLOEXEC.
  const int file = open("/dev/null", O_RDONLY);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  // Another child's pipes, open while this one starts.
  Process other;
  ASSERT_EQ(other.Start({"cat"}, kAllPipes), 0);
  std::string numbers;
  for (int fd = 0; fd < 64; ++fd) numbers += " " + std::to_string(fd);
  const Outcome child =
      RunChild({"sh", "-c", "for n in" + numbers + "; do [ -e /dev/fd/$n ] && echo $n; done; exit 0"});
  EXPECT_EQ(child.out, "0\n1\n2\n");
  close(file);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

struct StartFailure {
  const char* what;
  std::vector<std::string> argv;  // "@" stands for a fresh directory
  int error;
};

class FailedStart : public ::testing::TestWithParam<StartFailure> {};

TEST_P(FailedStart, GivesTheReasonAndNoChild) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/data", "#!/bin/sh\n");
  std::vector<std::string> argv = GetParam().argv;
  for (auto& arg : argv) {
    if (arg.starts_with("@")) arg = dir + arg.substr(1);
  }
  Process child;
  EXPECT_EQ(child.Start(argv, kAllPipes), GetParam().error);
  EXPECT_FALSE(child.running());
  EXPECT_TRUE(child.Wait()) << "nothing to wait for";
  std::filesystem::remove_all(dir);
}

const StartFailure kFailures[] = {
    {"no such program on the PATH", {"morventa-no-such-program"}, ENOENT},
    {"no such file", {"@/none"}, ENOENT},
    {"not executable", {"@/data"}, EACCES},
    {"a directory", {"@"}, EACCES},
    {"nothing to run", {}, ENOENT},
};
INSTANTIATE_TEST_SUITE_P(Process, FailedStart, ::testing::ValuesIn(kFailures),
                         [](const auto& test) { return std::to_string(test.index); });

TEST(ProcessSearchPath, TakesTheFirstExecutableFileOnTheSearchPath) {
  const std::string dir = MakeTempDir();
  const auto program = [&](const std::string& path, mode_t mode) {
    WriteFile(dir + "/" + path, "#!/bin/sh\n");
    chmod((dir + "/" + path).c_str(), mode);
  };
  program("a/plain", 0644);
  program("b/plain", 0755);
  program("a/both", 0755);
  program("b/both", 0755);
  std::filesystem::create_directories(dir + "/a/folder");
  program("b/folder", 0755);
  const std::string a = dir + "/a", b = dir + "/b";
  struct {
    std::string program, search_path, found;
  } const cases[] = {
      {"plain", a + ":" + b, b + "/plain"},     // not executable in a
      {"both", a + ":" + b, a + "/both"},       // the first wins
      {"both", b + ":" + a, b + "/both"},
      {"folder", a + ":" + b, b + "/folder"},   // a directory is no program
      {"none", a + ":" + b, ""},
      {"plain", a, ""},
      {"", a + ":" + b, ""},
      {b + "/plain", "", b + "/plain"},          // a path is taken as it stands
      {a + "/plain", b, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindProgram(c.program, c.search_path), c.found) << c.program << " on " << c.search_path;
  }
  std::filesystem::remove_all(dir);
}

TEST(ProcessPipeline, EachStagesOutputIsTheNextOnesInput) {
  Pipeline pipeline;
  ASSERT_EQ(pipeline.Start({{"tr", "a-z", "A-Z"}, {"rev"}, {"sed", "s/^/> /"}}), 0);
  ASSERT_EQ(pipeline.pids().size(), 3u);
  const std::string input = "abc def\nxyz\n";
  ASSERT_EQ(pipeline.WriteInput(input), static_cast<ssize_t>(input.size()));
  // rev answers only at the end of its input: what comes out shows that
  // the end passed down the joins too.
  pipeline.CloseInput();
  std::string out;
  char buffer[256];
  const auto deadline = Clock::now() + kGenerous;
  for (;;) {
    pollfd ready{pipeline.output_descriptor(), POLLIN, 0};
    ASSERT_GE(poll(&ready, 1, 100), 0);
    const ssize_t n = pipeline.ReadOutput(buffer, sizeof buffer);
    if (n == 0) break;
    if (n > 0) out.append(buffer, static_cast<size_t>(n));
    ASSERT_LT(Clock::now(), deadline) << out;
  }
  EXPECT_EQ(out, "> FED CBA\n> ZYX\n");
  pipeline.Kill();
  EXPECT_FALSE(pipeline.running());
}

TEST(ProcessPipeline, AStageThatCannotStartStartsNone) {
  const std::string dir = MakeTempDir();
  const std::string marker = dir + "/started";
  Pipeline pipeline;
  // The first stage would leave its mark if it were still let run.
  const int error = pipeline.Start({{"sh", "-c", "sleep 0.2; touch " + marker}, {"no-such-program-here"}});
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(pipeline.running());
  EXPECT_TRUE(pipeline.pids().empty());
  std::this_thread::sleep_for(400ms);
  EXPECT_FALSE(std::filesystem::exists(marker)) << "the stage started first was ended";
  std::filesystem::remove_all(dir);
}

TEST(ProcessPipeline, AStageThatDiesEndsTheOutput) {
  Pipeline pipeline;
  ASSERT_EQ(pipeline.Start({{"cat"}, {"cat"}, {"cat"}}), 0);
  ASSERT_EQ(pipeline.WriteInput("one\n"), 4);
  char buffer[64];
  std::string out;
  const auto deadline = Clock::now() + kGenerous;
  while (out != "one\n" && Clock::now() < deadline) {
    pollfd ready{pipeline.output_descriptor(), POLLIN, 0};
    poll(&ready, 1, 100);
    const ssize_t n = pipeline.ReadOutput(buffer, sizeof buffer);
    if (n > 0) out.append(buffer, static_cast<size_t>(n));
  }
  ASSERT_EQ(out, "one\n") << "stages pass lines on as they come";
  kill(pipeline.pids()[1], SIGKILL);
  ssize_t n = -1;
  while (n != 0 && Clock::now() < deadline) {
    pollfd ready{pipeline.output_descriptor(), POLLIN, 0};
    poll(&ready, 1, 100);
    n = pipeline.ReadOutput(buffer, sizeof buffer);
  }
  EXPECT_EQ(n, 0) << "the last stage ends when the one before it has gone";
}

}  // namespace
}  // namespace morventa::testing
