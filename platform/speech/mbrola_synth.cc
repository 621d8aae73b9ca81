#include "platform/speech/mbrola_synth.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "base/text_rules.h"

namespace morventa {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kDefaultProgram = "mbrola";
constexpr std::string_view kDefaultDatabase = "br4";
constexpr std::string_view kDatabaseDir = "/usr/share/mbrola/";

// What the program is asked to say when the voice opens: a silence every
// database has.
constexpr std::string_view kFirstWords = "_ 10\n";
constexpr size_t kWaveHeaderSize = 44;

// How often a write that waits for the child asks whether to give up.
constexpr int kGiveUpStepMs = 10;

// How long a child that closed its output may take to end before it is ended.
constexpr auto kEndingTime = std::chrono::milliseconds(1000);

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The milliseconds poll may wait until a time: 0 once it has passed, rounded
// up so that a wait never ends just before it and spins.
int MillisecondsUntil(Clock::time_point when) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

// One line for the child: its own line end, and no line breaks inside, which
// would make two lines of it.
std::string ChildLine(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  std::string text(line);
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  text += '\n';
  return text;
}

std::string FirstLine(const std::string& text) {
  return std::string(Trimmed(std::string_view(text).substr(0, text.find('\n'))));
}

}  // namespace

std::string MbrolaProgramPath(std::string_view configured) {
  configured = Trimmed(configured);
  return std::string(configured.empty() ? kDefaultProgram : configured);
}

std::string MbrolaDatabasePath(std::string_view configured) {
  configured = Trimmed(configured);
  if (configured.find('/') != std::string_view::npos) return std::string(configured);
  // An Orbela.ini written on Windows may hold the database's path there.
  if (const size_t backslash = configured.rfind('\\'); backslash != std::string_view::npos) {
    configured.remove_prefix(backslash + 1);
  }
  const std::string name = SimpleLowerText(configured.empty() ? kDefaultDatabase : configured);
  return std::string(kDatabaseDir) + name + "/" + name;
}

MbrolaSynth::MbrolaSynth(MbrolaLimits limits) : limits_(limits) {}

MbrolaSynth::~MbrolaSynth() { Close(); }

int MbrolaSynth::Init(const std::string& program, const std::string& database, std::string* err) {
  Close();
  const auto fail = [err](std::string reason) {
    if (err) *err = std::move(reason);
    return -1;
  };
  program_ = program;
  database_ = database;

  // A WAV stream begins with a header, which the program writes only once
  // it has its database: a child that is there but cannot speak shows here,
  // not in the middle of the first sentence.
  Process first;
  const std::vector<std::string> argv = {program_, "-e", database_, "-", "-.wav"};
  if (const int error =
          first.Start(argv, {ChildStream::kPipe, ChildStream::kPipe, ChildStream::kPipe, false})) {
    return fail(program_ + ": " + std::strerror(error));
  }
  std::string samples, errors;
  const auto deadline = Clock::now() + limits_.start;
  if (!first.Communicate(kFirstWords, &samples, &errors, 1 << 20, deadline) ||
      !first.Wait(deadline)) {
    return fail(program_ + ": no answer from the synthesizer");
  }
  if (first.status() != 0) {
    const std::string said = FirstLine(errors);
    return fail(program_ + ": " +
                (said.empty() ? "ended with status " + std::to_string(first.status()) : said));
  }
  if (samples.size() < kWaveHeaderSize || samples.compare(0, 4, "RIFF") != 0 ||
      samples.compare(8, 4, "WAVE") != 0) {
    return fail(program_ + ": no WAV stream from the synthesizer");
  }

  open_ = true;
  failed_ = false;
  restarts_ = 0;
  if (!StartChild()) {
    Close();
    return fail(program_ + ": cannot start again");
  }
  return 0;
}

void MbrolaSynth::Reset() {
  if (!open_) return;
  if (stage_ == Stage::kWriting || stage_ == Stage::kFlushed) child_ = Process();
  ahead_.clear();
  failed_ = false;
  restarts_ = 0;
  // A waiting child that went meanwhile (ended from outside) is replaced
  // before a line is lost to it.
  if (stage_ == Stage::kFresh && child_.Wait(std::chrono::steady_clock::now()))
    stage_ = Stage::kEnded;
  if (stage_ != Stage::kFresh && !StartChild()) failed_ = true;
}

int MbrolaSynth::Write(std::string_view line, const std::function<bool()>& give_up) {
  if (!open_ || stage_ == Stage::kFlushed) return -1;
  if (stage_ == Stage::kEnded) {
    // No child: the last one was lost, or none would start.
    const bool may_start = restarts_ < 1;
    restarts_ = 1;
    if (!may_start || !StartChild()) {
      failed_ = true;
      return -1;
    }
  }
  stage_ = Stage::kWriting;
  const std::string text = ChildLine(line);
  std::string_view rest = text;
  const auto deadline = Clock::now() + limits_.stall;
  while (!rest.empty()) {
    const ssize_t n = child_.WriteInput(rest);
    if (n > 0) {
      rest.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN) {
      ChildLost();
      return -1;
    }
    // Its input is full: it is busy, or waits for us to take its samples.
    const int timeout = MillisecondsUntil(deadline);
    if (timeout == 0) {
      ChildLost();
      return -1;
    }
    if (give_up && give_up()) return kMbrolaGaveUp;
    pollfd ready[2] = {{child_.input_descriptor(), POLLOUT, 0},
                       {child_.output_descriptor(), POLLIN, 0}};
    if (poll(ready, 2, give_up ? std::min(timeout, kGiveUpStepMs) : timeout) < 0 && errno != EINTR) {
      ChildLost();
      return -1;
    }
    if (ready[1].revents != 0) {
      ReadAhead();
      // Its output ended before its input: it has gone, and the line with it.
      if (stage_ != Stage::kWriting) return -1;
    }
  }
  return 0;
}

int MbrolaSynth::Flush() {
  if (!open_ || stage_ == Stage::kEnded) return -1;
  if (stage_ == Stage::kFlushed) return 0;
  child_.CloseInput();
  stage_ = Stage::kFlushed;
  Progress();
  return 0;
}

int MbrolaSynth::Read(int16_t* samples, int max_samples) {
  if (!open_) return -1;
  if (max_samples <= 0) return 0;
  char* bytes = reinterpret_cast<char*>(samples);
  const size_t wanted = static_cast<size_t>(max_samples) * 2;
  size_t got = std::min(wanted, ahead_.size());
  ahead_.copy(bytes, got);
  ahead_.erase(0, got);
  if (got < wanted && (stage_ == Stage::kWriting || stage_ == Stage::kFlushed)) {
    const ssize_t n = child_.ReadOutput(bytes + got, wanted - got);
    if (n > 0) {
      got += static_cast<size_t>(n);
      Progress();
    } else if (n == 0 || errno != EAGAIN) {
      OutputEnded();
      // A child that went mid-sample leaves half of one, which would put
      // the next child's samples out of step.
      if (got % 2 != 0) --got;
    }
  }
  // Half a sample waits for its other half.
  if (got % 2 != 0) ahead_.insert(ahead_.begin(), bytes[--got]);
  if (got == 0) CheckStall();
  return static_cast<int>(got / 2);
}

void MbrolaSynth::Close() {
  child_ = Process();
  open_ = false;
  stage_ = Stage::kEnded;
  ahead_.clear();
}

void MbrolaSynth::Stop() {
  if (!open_) return;
  ahead_.clear();
  if (stage_ == Stage::kFresh) return;
  child_ = Process();
  if (!StartChild()) stage_ = Stage::kEnded;
}

bool MbrolaSynth::Done() const {
  return !open_ || ((stage_ == Stage::kFresh || stage_ == Stage::kEnded) && ahead_.size() < 2);
}

int MbrolaSynth::descriptor() const {
  return stage_ == Stage::kWriting || stage_ == Stage::kFlushed ? child_.output_descriptor() : -1;
}

bool MbrolaSynth::Wait(Deadline deadline) {
  for (;;) {
    if (ahead_.size() >= 2 || Done()) return true;
    // Writing or flushed: the child's output is open.
    Clock::time_point until = deadline.value_or(Clock::time_point::max());
    if (stage_ == Stage::kFlushed) until = std::min(until, last_progress_ + limits_.stall);
    const int timeout = until == Clock::time_point::max() ? -1 : MillisecondsUntil(until);
    pollfd ready{child_.output_descriptor(), POLLIN, 0};
    const int n = poll(&ready, 1, timeout);
    if (n < 0 && errno != EINTR) return false;
    if (n > 0) {
      ReadAhead();
      continue;
    }
    CheckStall();
    if (deadline && Clock::now() >= *deadline) return ahead_.size() >= 2 || Done();
  }
}

bool MbrolaSynth::StartChild() {
  child_ = Process();
  const std::vector<std::string> argv = {program_, "-e", database_, "-", "-.raw"};
  // Its complaints would only scribble over the console.
  if (child_.Start(argv, {ChildStream::kPipe, ChildStream::kPipe, ChildStream::kNull, false}) !=
      0) {
    stage_ = Stage::kEnded;
    return false;
  }
  stage_ = Stage::kFresh;
  Progress();
  return true;
}

bool MbrolaSynth::ReadAhead() {
  bool got = false;
  char buffer[1 << 15];
  for (;;) {
    const ssize_t n = child_.ReadOutput(buffer, sizeof buffer);
    if (n > 0) {
      ahead_.append(buffer, static_cast<size_t>(n));
      Progress();
      got = true;
      continue;
    }
    if (n == 0 || errno != EAGAIN) OutputEnded();
    return got;
  }
}

void MbrolaSynth::OutputEnded() {
  const bool ended = child_.Wait(Clock::now() + kEndingTime);
  if (stage_ == Stage::kFlushed && ended && child_.status() == 0) {
    // The utterance is all out; the next one's child loads its database
    // while these samples play.
    if (!StartChild()) stage_ = Stage::kEnded;
    return;
  }
  ChildLost();
}

void MbrolaSynth::ChildLost() {
  failed_ = true;
  const bool lines_may_come = stage_ != Stage::kFlushed;
  child_.Kill();
  // Its output holds what it said before it went; a dead writer leaves no wait.
  char buffer[1 << 15];
  ssize_t n;
  while ((n = child_.ReadOutput(buffer, sizeof buffer)) > 0)
    ahead_.append(buffer, static_cast<size_t>(n));
  // Half a sample of its would put the next child's samples out of step.
  if (ahead_.size() % 2 != 0) ahead_.pop_back();
  child_ = Process();
  stage_ = Stage::kEnded;
  if (lines_may_come && restarts_ < 1) {
    ++restarts_;
    StartChild();
  }
}

void MbrolaSynth::CheckStall() {
  if (stage_ == Stage::kFlushed && Clock::now() - last_progress_ >= limits_.stall) ChildLost();
}

}  // namespace morventa
