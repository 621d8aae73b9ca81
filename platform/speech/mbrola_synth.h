// The MBROLA synthesizer as the Marel voice needs it: phoneme lines in,
// 16000 Hz 16-bit mono samples out, through the calls of the MBROLA library
// that the voice makes (init_MBR, setNoError_MBR, reset_MBR, write_MBR,
// flush_MBR, read_MBR, close_MBR) and two it needs on Linux: stop an
// utterance at once, and wait for samples without blocking the console.
//
// Linux has the `mbrola` program, not the library, so each utterance is one
// child `mbrola -e DATABASE - -.raw` fed through a pipe and ended by the end
// of its input: the end of its output is then the end of the utterance's
// samples, which no marker inside a raw sample stream could tell us. The
// child of the next utterance is started as soon as one ends, so that its
// database is loaded while the samples play. `-e` makes a diphone missing
// from the database a skip, not the end of the utterance.
//
// Nothing here blocks for long: reads take what the pipe holds, a write
// waits at most the stall limit for a child that takes no input (less when
// its caller gives up, on a key), and a
// flushed child that goes silent for the stall limit is ended. A child that
// dies or stalls is started again once within an utterance (what reloading
// the library did), and the utterance is marked failed. Used from the
// program thread alone.
//
// An utterance, as the voice says it:
//   synth.Reset(); synth.SetNoError(-63);
//   for each line: synth.Write(line), then Read what is ready and play it;
//   synth.Flush();
//   until synth.Done(): wait (Wait with a short deadline, or poll
//   descriptor() among the console's own), Read, play; a key: synth.Stop().
// Unlike the library's, the samples of a flushed utterance come over time:
// Read gives 0 while they are on their way, and Done tells the end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/process.h"

namespace morventa {

inline constexpr int kMbrolaSampleRate = 16000;
// What Write gives when it was told to stop waiting.
inline constexpr int kMbrolaGaveUp = -2;

// The program that [MARELTTS] MBROLA names; "mbrola", found on the PATH,
// when it names none.
std::string MbrolaProgramPath(std::string_view configured);
// The database file that [MARELTTS] MBROLA_DB names: a value holding "/" is
// the file's path; a bare name N (compared in lower case, as the names of
// Debian's databases are) is /usr/share/mbrola/N/N; a Windows path keeps
// its last name; none is br4.
std::string MbrolaDatabasePath(std::string_view configured);

struct MbrolaLimits {
  // How long the program may take to load its database and say a first
  // silence when the voice opens.
  std::chrono::milliseconds start{5000};
  // How long a child may take no input, or after the end of its input give
  // no samples, before it counts as hung.
  std::chrono::milliseconds stall{3000};
};

class MbrolaSynth {
 public:
  explicit MbrolaSynth(MbrolaLimits limits = {});
  ~MbrolaSynth();
  MbrolaSynth(const MbrolaSynth&) = delete;
  MbrolaSynth& operator=(const MbrolaSynth&) = delete;

  // init_MBR: starts the program on the database and has it say a short
  // silence as a WAV stream, whose header shows it started well; then starts
  // the child of the first utterance. 0, or -1 with the reason in err when
  // the program is missing, cannot load the database or does not answer.
  int Init(const std::string& program, const std::string& database, std::string* err = nullptr);
  // setNoError_MBR: kept only; unknown diphones are always skipped.
  void SetNoError(int code) { no_error_ = code; }
  int no_error() const { return no_error_; }
  // reset_MBR: begins an utterance; whatever the last one left unread is
  // dropped, and it is no longer marked failed.
  void Reset();
  // write_MBR: one phoneme line (a comment line ";..." too), with or without
  // its line end. 0, or -1 when the child took it not (it has gone, hung, or
  // the utterance was already flushed); a lost child is then replaced once
  // per utterance and the utterance marked failed. While the child takes no
  // input, give_up is asked every few milliseconds: when it says so, the
  // wait ends with kMbrolaGaveUp, the line perhaps half written, and the
  // utterance is to be stopped (a key was pressed, say).
  int Write(std::string_view line, const std::function<bool()>& give_up = {});
  // flush_MBR: ends the utterance's input; its samples all come out now.
  // -1 when there is no child to flush.
  int Flush();
  // read_MBR: up to max_samples samples that are ready, without waiting;
  // 0 when none are ready (yet, or any more: see Done); -1 when not open.
  int Read(int16_t* samples, int max_samples);
  // close_MBR: ends the child.
  void Close();

  // Drops the utterance at once: its remaining samples never come out, and
  // the next utterance starts on a fresh child.
  void Stop();
  // The utterance was flushed (or stopped) and every sample of it read.
  bool Done() const;
  // The utterance lost samples or lines to a child that died or hung.
  bool failed() const { return failed_; }
  bool is_open() const { return open_; }
  // Readable when Read may have more; -1 when the child's output is at its
  // end. Poll it after Read gave fewer samples than asked.
  int descriptor() const;
  // Waits until Read has samples or the utterance is done; false when the
  // deadline came first. Never longer than the stall limit once flushed.
  bool Wait(Deadline deadline);
  // The child now running (for tests: that it goes); -1 when none.
  pid_t child_pid() const { return child_.pid(); }

 private:
  enum class Stage { kFresh, kWriting, kFlushed, kEnded };

  bool StartChild();
  // Takes what the child's output holds into the read-ahead; false when
  // nothing was there.
  bool ReadAhead();
  // The child's output ended: collects it and moves on.
  void OutputEnded();
  // The child died or hung: ends it, keeps what it said, marks the
  // utterance failed and starts another once when lines may still come.
  void ChildLost();
  // A flushed child that says nothing for the stall limit is lost.
  void CheckStall();
  void Progress() { last_progress_ = std::chrono::steady_clock::now(); }

  MbrolaLimits limits_;
  std::string program_;
  std::string database_;
  bool open_ = false;
  int no_error_ = 0;
  Process child_;
  Stage stage_ = Stage::kEnded;
  // Samples read ahead of Read (while a write waited, or a lost child's
  // last ones), possibly ending in half a sample.
  std::string ahead_;
  bool failed_ = false;
  int restarts_ = 0;
  std::chrono::steady_clock::time_point last_progress_;
};

}  // namespace morventa
