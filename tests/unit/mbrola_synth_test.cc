// The MBROLA layer over a stand-in of the `mbrola` program that answers each
// phoneme line with a tone of exactly its length: opening, every sample of an
// utterance and nothing else, stopping, a child that dies or hangs, and no
// child left behind.
#include "platform/speech/mbrola_synth.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/support/run_program.h"

namespace morventa::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kStandIn = MBROLA_STAND_IN;
constexpr const char* kLogVariable = "MBROLA_STAND_IN_LOG";
// Far more than any step here needs; only a fault reaches it.
constexpr auto kGenerous = 30s;
// What the layer has the program say when the voice opens.
const std::string kFirstLine = "_ 10";
// As the voice reads: 2 seconds at a time.
constexpr int kReadSize = 32000;

using Lines = std::vector<std::string>;

// Samples the stand-in makes of a phoneme line: 16 a millisecond.
size_t SamplesOf(const Lines& lines) {
  size_t samples = 0;
  for (const auto& line : lines) {
    std::istringstream words(line);
    std::string name;
    double ms;
    if (!line.starts_with(";") && line != "#" && (words >> name >> ms))
      samples += std::lround(ms * 16);
  }
  return samples;
}

// What the stand-in says for lines fed to it in one go, straight, as bytes.
std::string SaidDirectly(const std::string& database, const Lines& lines) {
  std::string input;
  for (const auto& line : lines) input += line + "\n";
  Process child;
  EXPECT_EQ(
      child.Start({"/usr/bin/env", "-u", kLogVariable, kStandIn, "-e", database, "-", "-.raw"},
                  {ChildStream::kPipe, ChildStream::kPipe, ChildStream::kNull, false}),
      0);
  std::string out;
  const auto deadline = Clock::now() + kGenerous;
  EXPECT_TRUE(child.Communicate(input, &out, nullptr, 1 << 26, deadline) && child.Wait(deadline));
  return out;
}

std::string Bytes(const std::vector<int16_t>& samples) {
  return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
}

struct Heard {
  std::vector<int16_t> samples;
  int reads = 0;  // reads that gave samples
  bool done = false;
};

// Reads as the voice does, waiting between reads, until the utterance is done.
Heard ReadAll(MbrolaSynth& synth) {
  Heard heard;
  std::vector<int16_t> buffer(kReadSize);
  const auto deadline = Clock::now() + kGenerous;
  while (!synth.Done() && synth.Wait(deadline)) {
    const int n = synth.Read(buffer.data(), kReadSize);
    if (n > 0) ++heard.reads;
    if (n > 0) heard.samples.insert(heard.samples.end(), buffer.begin(), buffer.begin() + n);
  }
  heard.done = synth.Done();
  return heard;
}

bool Gone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

class MbrolaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    log_ = dir_ + "/recebido.txt";
    setenv(kLogVariable, log_.c_str(), 1);
    UseDatabase("");
  }
  void TearDown() override { unsetenv(kLogVariable); }

  // The stand-in's database, with settings of its own.
  void UseDatabase(const std::string& settings) {
    database_ = dir_ + "/br4-" + std::to_string(databases_++);
    WriteFile(database_, settings);
  }
  Lines Logged() const {
    Lines lines;
    std::istringstream log(ReadFile(log_));
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }
  void Open(MbrolaSynth& synth) {
    std::string err;
    ASSERT_EQ(synth.Init(kStandIn, database_, &err), 0) << err;
  }
  // Writes an utterance's lines and ends it, as the voice does.
  static void Say(MbrolaSynth& synth, const Lines& lines) {
    synth.Reset();
    for (const auto& line : lines) ASSERT_EQ(synth.Write(line + "\r\n"), 0) << line;
    ASSERT_EQ(synth.Flush(), 0);
  }

  std::string dir_, log_, database_;
  int databases_ = 0;
};

struct MbrolaName {
  const char* configured;
  std::string program, database;
};

class MbrolaNames : public ::testing::TestWithParam<MbrolaName> {};

TEST_P(MbrolaNames, LeadToTheProgramAndTheDatabaseFile) {
  EXPECT_EQ(MbrolaProgramPath(GetParam().configured), GetParam().program);
  EXPECT_EQ(MbrolaDatabasePath(GetParam().configured), GetParam().database);
}

INSTANTIATE_TEST_SUITE_P(
    Mbrola, MbrolaNames,
    ::testing::Values(MbrolaName{"", "mbrola", "/usr/share/mbrola/br4/br4"},
                      MbrolaName{"  ", "mbrola", "/usr/share/mbrola/br4/br4"},
                      MbrolaName{"br4", "br4", "/usr/share/mbrola/br4/br4"},
                      MbrolaName{" pt1 ", "pt1", "/usr/share/mbrola/pt1/pt1"},
                      MbrolaName{"BR3", "BR3", "/usr/share/mbrola/br3/br3"},
                      MbrolaName{"/opt/vozes/br4/br4", "/opt/vozes/br4/br4", "/opt/vozes/br4/br4"},
                      MbrolaName{"vozes/br4", "vozes/br4", "vozes/br4"},
                      MbrolaName{"c:\\kamute\\mareltts\\br4", "c:\\kamute\\mareltts\\br4",
                                 "/usr/share/mbrola/br4/br4"}));

struct OpenCase {
  const char* what;
  std::string program;            // "" for the stand-in
  const char* database_settings;  // nullptr: no database file
  bool opens;
};

class MbrolaOpen : public MbrolaTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(MbrolaOpen, SucceedsOnlyWhenTheProgramSpeaksFromItsDatabase) {
  const OpenCase& c = GetParam();
  if (c.database_settings) UseDatabase(c.database_settings);
  const std::string database = c.database_settings ? database_ : dir_ + "/sem-base";
  MbrolaSynth synth({.start = c.opens ? kGenerous : 500ms, .stall = kGenerous});
  std::string err;
  const int result = synth.Init(c.program.empty() ? kStandIn : c.program, database, &err);
  EXPECT_EQ(result == 0, c.opens) << err;
  EXPECT_EQ(synth.is_open(), c.opens);
  EXPECT_EQ(err.empty(), c.opens) << err;
  if (!c.opens) {
    // The voice is not used: nothing it is asked does anything.
    int16_t samples[16];
    EXPECT_EQ(synth.Write("a 100"), -1);
    EXPECT_EQ(synth.Flush(), -1);
    EXPECT_EQ(synth.Read(samples, 16), -1);
    EXPECT_EQ(synth.child_pid(), -1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Mbrola, MbrolaOpen,
    ::testing::Values(OpenCase{"StandIn", "", "", true}, OpenCase{"NoDatabase", "", nullptr, false},
                      OpenCase{"NoProgramThere", "/nao/existe/mbrola", "", false},
                      OpenCase{"NoProgramOnThePath", "mbrola-que-nao-existe", "", false},
                      OpenCase{"NotASynthesizer", "/bin/true", "", false},
                      OpenCase{"NeverAnswers", "", "stall-after 0", false}),
    [](const auto& test) { return std::string(test.param.what); });

struct SentenceCase {
  const char* what;
  Lines lines;
};

class MbrolaSentence : public MbrolaTest, public ::testing::WithParamInterface<SentenceCase> {};

TEST_P(MbrolaSentence, ComesOutWholeAndExact) {
  MbrolaSynth synth({.start = kGenerous, .stall = kGenerous});
  Open(synth);
  Say(synth, GetParam().lines);
  const Heard heard = ReadAll(synth);
  ASSERT_TRUE(heard.done);
  EXPECT_FALSE(synth.failed());
  EXPECT_EQ(heard.samples.size(), SamplesOf(GetParam().lines));
  EXPECT_EQ(Bytes(heard.samples), SaidDirectly(database_, GetParam().lines));
  Lines expected_log{kFirstLine};
  expected_log.insert(expected_log.end(), GetParam().lines.begin(), GetParam().lines.end());
  EXPECT_EQ(Logged(), expected_log);
}

Lines ManyLines(int count, const std::string& line) { return Lines(count, line); }

INSTANTIATE_TEST_SUITE_P(
    Mbrola, MbrolaSentence,
    ::testing::Values(SentenceCase{"Words",
                                   {";bom", "b 60 50 200", "o~ 115 80 230", "", ";dia", "dZ 50",
                                    "i 120 0 230 100 180", "_ 100"}},
                      SentenceCase{"FractionsOfAMillisecond",
                                   {"a 12.5", "e 0.0625 50 150", "_ 7.3"}},
                      SentenceCase{"OnlyComments", {";nada", ";a dizer"}},
                      SentenceCase{"OnlySilence", {"_ 250"}},
                      // More than a pipe holds both ways, written before a sample is read.
                      SentenceCase{"LongerThanThePipes", ManyLines(20000, "a 5 50 210")}),
    [](const auto& test) { return std::string(test.param.what); });

TEST_F(MbrolaTest, ALongUtteranceArrivesInManyReads) {
  MbrolaSynth synth({.start = kGenerous, .stall = kGenerous});
  Open(synth);
  const Lines lines = ManyLines(300, "a 50 0 180 100 240");  // 15 seconds
  Say(synth, lines);
  const Heard heard = ReadAll(synth);
  EXPECT_EQ(heard.samples.size(), 300u * 800u);
  EXPECT_GE(heard.reads, static_cast<int>(heard.samples.size() / kReadSize));
  EXPECT_EQ(Bytes(heard.samples), SaidDirectly(database_, lines));
}

TEST_F(MbrolaTest, EachSentenceIsFlushedOnItsOwn) {
  MbrolaSynth synth({.start = kGenerous, .stall = kGenerous});
  Open(synth);
  const Lines sentences[] = {{";ola", "o 80 50 220", "l 40", "a 140 80 250"},
                             {";tchau", "tS 60", "aw 200 50 190"}};
  for (const Lines& sentence : sentences) {
    Say(synth, sentence);
    const Heard heard = ReadAll(synth);
    ASSERT_TRUE(heard.done);
    EXPECT_EQ(heard.samples.size(), SamplesOf(sentence));
    EXPECT_EQ(Bytes(heard.samples), SaidDirectly(database_, sentence));
  }
}

struct StopCase {
  const char* what;
  bool flushed;    // the first sentence was ended before the stop
  bool read_some;  // some of its samples were read
};

class MbrolaStop : public MbrolaTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(MbrolaStop, DropsTheRestAndTheNextSentenceIsItsOwn) {
  MbrolaSynth synth({.start = kGenerous, .stall = kGenerous});
  Open(synth);
  synth.Reset();
  const Lines first = ManyLines(200, "a 100 50 200");  // 20 seconds
  for (const auto& line : first) ASSERT_EQ(synth.Write(line), 0);
  if (GetParam().flushed) {
    ASSERT_EQ(synth.Flush(), 0);
  }
  if (GetParam().read_some) {
    std::vector<int16_t> buffer(kReadSize);
    ASSERT_TRUE(synth.Wait(Clock::now() + kGenerous));
    ASSERT_GT(synth.Read(buffer.data(), kReadSize), 0);
  }
  const pid_t stopped = synth.child_pid();
  synth.Stop();
  EXPECT_TRUE(Gone(stopped));
  EXPECT_TRUE(synth.Done());
  int16_t sample;
  EXPECT_EQ(synth.Read(&sample, 1), 0);
  EXPECT_FALSE(synth.failed());

  const Lines second = {";sim", "s 90", "i~ 160 50 230"};
  Say(synth, second);
  const Heard heard = ReadAll(synth);
  EXPECT_FALSE(synth.failed());
  EXPECT_EQ(Bytes(heard.samples), SaidDirectly(database_, second));
}

INSTANTIATE_TEST_SUITE_P(Mbrola, MbrolaStop,
                         ::testing::Values(StopCase{"WhileWriting", false, false},
                                           StopCase{"BeforeAnySampleIsRead", true, false},
                                           StopCase{"MidSentence", true, true}),
                         [](const auto& test) { return std::string(test.param.what); });

// Waits, without taking it, for the end of a child of ours.
void AwaitDeath(pid_t pid) {
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
}

struct CrashCase {
  const char* what;
  bool noticed_by_waiting;  // else by the next line written
};

class MbrolaCrash : public MbrolaTest, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(MbrolaCrash, RestartsOnceAndMarksTheUtteranceFailed) {
  // Every child dies at its fourth line.
  UseDatabase("crash-after 3");
  MbrolaSynth synth({.start = kGenerous, .stall = kGenerous});
  Open(synth);
  synth.Reset();
  // What was flushed before the death is kept; what it held is lost.
  const Lines before = {"a 100 50 200", "o 50", "#"};
  for (const auto& line : before) ASSERT_EQ(synth.Write(line), 0);
  const pid_t first = synth.child_pid();
  ASSERT_EQ(synth.Write("e 70"), 0);  // the death of it
  AwaitDeath(first);
  if (GetParam().noticed_by_waiting) {
    ASSERT_TRUE(synth.Wait(Clock::now() + kGenerous));
    EXPECT_EQ(synth.Write("u 30"), 0);
  } else {
    EXPECT_EQ(synth.Write("u 30"), -1);  // lost with the child
  }
  EXPECT_TRUE(synth.failed());
  EXPECT_TRUE(Gone(first));
  // Its successor takes the rest.
  const Lines after = {"s 40", "i 60"};
  for (const auto& line : after) EXPECT_EQ(synth.Write(line), 0);
  ASSERT_EQ(synth.Flush(), 0);
  const Heard heard = ReadAll(synth);
  ASSERT_TRUE(heard.done);
  EXPECT_TRUE(synth.failed());
  Lines said = before;
  if (GetParam().noticed_by_waiting) said.push_back("u 30");
  said.insert(said.end(), after.begin(), after.end());
  EXPECT_EQ(heard.samples.size(), SamplesOf(said));
  Lines logged{kFirstLine};
  logged.insert(logged.end(), before.begin(), before.end());
  logged.push_back("e 70");
  if (GetParam().noticed_by_waiting) logged.push_back("u 30");
  logged.insert(logged.end(), after.begin(), after.end());
  EXPECT_EQ(Logged(), logged);

  // The next utterance starts clean.
  const Lines next = {"n 50", "a~ 120 50 210"};
  Say(synth, next);
  const Heard again = ReadAll(synth);
  EXPECT_FALSE(synth.failed());
  EXPECT_EQ(Bytes(again.samples), SaidDirectly(database_, next));
}

INSTANTIATE_TEST_SUITE_P(Mbrola, MbrolaCrash,
                         ::testing::Values(CrashCase{"NoticedWhileWaiting", true},
                                           CrashCase{"NoticedByTheNextLine", false}),
                         [](const auto& test) { return std::string(test.param.what); });

TEST_F(MbrolaTest, AChildThatDiesAgainInTheSameUtteranceIsNotRestarted) {
  UseDatabase("crash-after 1");
  MbrolaSynth synth({.start = kGenerous, .stall = kGenerous});
  Open(synth);
  synth.Reset();
  for (int death = 0; death < 2; ++death) {
    ASSERT_EQ(synth.Write("a 10"), 0);
    const pid_t child = synth.child_pid();
    ASSERT_EQ(synth.Write("o 10"), 0);  // the death of it
    AwaitDeath(child);
    ASSERT_TRUE(synth.Wait(Clock::now() + kGenerous));
  }
  EXPECT_EQ(synth.child_pid(), -1);
  EXPECT_EQ(synth.Write("e 10"), -1);
  EXPECT_EQ(synth.Flush(), -1);
  EXPECT_TRUE(synth.failed());
  EXPECT_TRUE(synth.Done());

  // A new utterance has a child again.
  Say(synth, {"i 10"});
  const Heard heard = ReadAll(synth);
  EXPECT_FALSE(synth.failed());
  EXPECT_EQ(heard.samples.size(), 160u);
}

TEST_F(MbrolaTest, AChildSilentAfterItsInputEndedIsGivenUp) {
  UseDatabase("stall-after 2");
  MbrolaSynth synth({.start = kGenerous, .stall = 300ms});
  Open(synth);
  synth.Reset();
  ASSERT_EQ(synth.Write("a 100"), 0);
  ASSERT_EQ(synth.Write("o 100"), 0);
  // It says those two, then hangs; until its input ends, silence is no fault.
  std::vector<int16_t> said(3200);
  for (size_t got = 0; got < said.size();) {
    ASSERT_TRUE(synth.Wait(Clock::now() + kGenerous));
    got += static_cast<size_t>(synth.Read(said.data() + got, static_cast<int>(said.size() - got)));
  }
  ASSERT_EQ(synth.Flush(), 0);
  const pid_t hung = synth.child_pid();
  const Heard heard = ReadAll(synth);
  EXPECT_TRUE(heard.done);
  EXPECT_TRUE(heard.samples.empty());
  EXPECT_TRUE(synth.failed());
  EXPECT_TRUE(Gone(hung));
}

TEST_F(MbrolaTest, AWriteToAChildThatTakesNoInputGivesUp) {
  UseDatabase("stall-after 2");
  MbrolaSynth synth({.start = kGenerous, .stall = 300ms});
  Open(synth);
  synth.Reset();
  ASSERT_EQ(synth.Write("a 10"), 0);
  ASSERT_EQ(synth.Write("o 10"), 0);
  const pid_t hung = synth.child_pid();
  // More than its input pipe holds.
  EXPECT_EQ(synth.Write(";" + std::string(1 << 20, 'x')), -1);
  EXPECT_TRUE(synth.failed());
  EXPECT_TRUE(Gone(hung));
}

// A key while the child takes no input ends the wait at once: the child is
// not given up on (it may only be slow), and stopping the utterance ends it.
TEST_F(MbrolaTest, AWriteThatWaitsForTheChildAsksWhetherToGiveUp) {
  UseDatabase("stall-after 2");
  MbrolaSynth synth({.start = kGenerous, .stall = kGenerous});
  Open(synth);
  synth.Reset();
  ASSERT_EQ(synth.Write("a 10"), 0);
  ASSERT_EQ(synth.Write("o 10"), 0);
  const pid_t hung = synth.child_pid();
  int asked = 0;
  const auto key_on_third_look = [&asked] { return ++asked == 3; };
  EXPECT_EQ(synth.Write(";" + std::string(1 << 20, 'x'), key_on_third_look), kMbrolaGaveUp);
  EXPECT_EQ(asked, 3);
  EXPECT_FALSE(synth.failed());
  EXPECT_EQ(synth.child_pid(), hung);
  synth.Stop();
  EXPECT_TRUE(Gone(hung));
  // Never asked while the child takes what it is given.
  synth.Reset();
  EXPECT_EQ(synth.Write("a 10", [] { return true; }), 0);
}

enum class Ending { kClose, kDestroy, kInit, kResetMidSentence };

std::string EndingName(Ending ending) {
  switch (ending) {
    case Ending::kClose:
      return "Close";
    case Ending::kDestroy:
      return "Destroy";
    case Ending::kInit:
      return "OpenAgain";
    case Ending::kResetMidSentence:
      return "ResetMidSentence";
  }
  return "?";
}

class MbrolaEnd : public MbrolaTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(MbrolaEnd, LeavesNoChildBehind) {
  auto synth = std::make_unique<MbrolaSynth>(MbrolaLimits{.start = kGenerous, .stall = kGenerous});
  Open(*synth);
  synth->Reset();
  ASSERT_EQ(synth->Write("a 100"), 0);
  const pid_t child = synth->child_pid();
  ASSERT_GT(child, 0);
  switch (GetParam()) {
    case Ending::kClose:
      synth->Close();
      EXPECT_EQ(synth->child_pid(), -1);
      break;
    case Ending::kDestroy:
      synth.reset();
      break;
    case Ending::kInit:
      Open(*synth);
      break;
    case Ending::kResetMidSentence:
      synth->Reset();
      EXPECT_GT(synth->child_pid(), 0);
      break;
  }
  EXPECT_TRUE(Gone(child));
}

INSTANTIATE_TEST_SUITE_P(Mbrola, MbrolaEnd,
                         ::testing::Values(Ending::kClose, Ending::kDestroy, Ending::kInit,
                                           Ending::kResetMidSentence),
                         [](const auto& test) { return EndingName(test.param); });

// The program may end without a word to its objects (a signal, a crash): the
// child sees the end of its input and goes as well.
TEST_F(MbrolaTest, TheChildGoesWhenTheProgramEndsWithoutClosing) {
  int pids[2];
  ASSERT_EQ(pipe(pids), 0);
  const pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    close(pids[0]);
    MbrolaSynth synth({.start = kGenerous, .stall = kGenerous});
    std::string err;
    if (synth.Init(kStandIn, database_, &err) != 0) _exit(1);
    synth.Reset();
    if (synth.Write("a 100000") != 0) _exit(1);  // 100 seconds to say
    const pid_t child = synth.child_pid();
    if (write(pids[1], &child, sizeof child) != sizeof child) _exit(1);
    _exit(0);
  }
  close(pids[1]);
  pid_t child = -1;
  const ssize_t got = read(pids[0], &child, sizeof child);
  close(pids[0]);
  int status = 0;
  ASSERT_EQ(waitpid(program, &status, 0), program);
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof child));
  ASSERT_EQ(status, 0);
  // Not ours to collect: its end makes its pidfd readable.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  if (pidfd < 0) {
    EXPECT_EQ(errno, ESRCH);  // gone already
    return;
  }
  pollfd ended{pidfd, POLLIN, 0};
  EXPECT_EQ(poll(&ended, 1, 3000), 1) << "the child outlived the program by 3 s";
  close(pidfd);
}

}  // namespace
}  // namespace morventa::testing
