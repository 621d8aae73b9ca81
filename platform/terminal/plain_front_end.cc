// The plain front end: a stream of lines out, keys in, nothing repositioned.
// Whoever reads it, a person's screen reader or Braille terminal or a test,
// hears every line once, complete, in the order the program said it: the
// console's widgets arrive as what they mean (a field's edits, a menu's
// items, review's readings), never as their redrawing.
#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <string>

#include "base/file_descriptor.h"
#include "base/text_encoding.h"
#include "base/text_rules.h"
#include "platform/signals.h"
#include "platform/terminal/held_keys.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/key_mode.h"
#include "platform/terminal/stream_front_ends.h"

namespace morventa {
namespace {

// A menu's items are listed numbered in lines no wider than the console.
constexpr size_t kListWidth = 80;

std::string NumberText(size_t n) { return std::to_string(n); }

class PlainFrontEnd : public ConsoleFrontEnd {
 public:
  // Typed at a terminal, keys are taken as they come, as the terminal front
  // end takes them: the terminal neither holds them until Enter nor echoes
  // them (the stream says what was typed, once). Lines still end as the
  // terminal ends them.
  void Open(const TextGrid&, const ColourMap&) override {
    if (isatty(STDIN_FILENO) && EnterKeyMode(STDIN_FILENO, true)) {
      at_terminal_ = true;
      decoder_ = KeyDecoder(true);
    }
  }

  void TextWritten(std::string_view ansi) override {
    if (quiet_) return;
    // Written while a field is open, the text is not the field's: a line of
    // its own, and the field's text again after it.
    if (in_field_ && !ansi.empty()) {
      StartLine();
      field_stale_ = true;
    }
    for (unsigned char c : ansi) {
      if (c == '\n') {
        // The line a field ended is already ended: its Enter is not a blank line.
        if (!field_line_ended_) EndLine();
        field_line_ended_ = false;
      } else if (c == 7) {
        out_ += '\a';
      } else if (c == 8) {
        // A reader keeps its own copy of the line: the character goes from
        // it too, as from the screen.
        if (column_ > 0) {
          out_ += "\b \b";
          --column_;
        }
      } else if (c >= 32) {
        Put(static_cast<char>(c));
      }
    }
  }

  void QuietDrawing(bool quiet) override { quiet_ = quiet; }

  void FieldOpened(std::string_view ansi_text) override {
    in_field_ = true;
    field_stale_ = false;
    shown_.clear();
    if (!ansi_text.empty()) ShowField(ansi_text);
  }

  void FieldChanged(std::string_view ansi_text, FieldChange change) override {
    if (change == FieldChange::kReplaced || field_stale_) {
      ShowField(ansi_text);
    } else if (ansi_text.starts_with(shown_)) {
      for (char c : ansi_text.substr(shown_.size())) Put(c);
      shown_ = ansi_text;
    } else if (std::string_view(shown_).starts_with(ansi_text)) {
      for (size_t k = ansi_text.size(); k < shown_.size(); ++k) out_ += "\b \b";
      column_ -= shown_.size() - ansi_text.size();
      shown_ = ansi_text;
    } else {
      // A change inside the text: the line as it now reads.
      ShowField(ansi_text);
    }
  }

  void FieldClosed() override {
    in_field_ = false;
    EndLine();
    field_line_ended_ = true;
  }

  void MenuOpened(const std::vector<std::string>& ansi_items) override {
    StartLine();
    std::string line;
    for (size_t i = 0; i < ansi_items.size(); ++i) {
      const std::string entry = NumberText(i + 1) + " " + ansi_items[i];
      if (!line.empty() && line.size() + 2 + entry.size() > kListWidth) {
        WriteLine(line);
        line.clear();
      }
      if (!line.empty()) line += "  ";
      line += entry;
    }
    WriteLine(line);
  }

  void MenuItemSpoken(std::string_view ansi_text) override { WriteLine(ansi_text); }
  void ReviewRead(std::string_view ansi_text) override { WriteLine(ansi_text); }
  // With the console's voice off the user's reader is the only voice: what
  // ours would have said goes into the stream, where the reader finds it.
  void SpokenOnly(std::string_view ansi_text) override {
    const std::string_view text = TrimView(ansi_text);
    if (!text.empty()) WriteLine(text);
  }

  void ScreenCleared() override {
    // A blank line parts what was before from what comes; at the very start
    // there is nothing to part.
    if (!written_) return;
    StartLine();
    EndLine();
  }

  void DrawSpan(int, int, int) override {}
  void Scrolled() override {}
  void RepaintAll() override {}
  void CursorChanged(int, int, bool) override {}
  void SetTitle(std::string_view) override {}
  void Beep() override {}

  void WaitEvents(ConsoleEvents& sink, int timeout_ms) override {
    Flush();
    // Keys read before and not yet taken go first; while some wait, the
    // pipe is left alone, so that what it holds stays there in order.
    if (held_.DeliverTo(sink)) return;
    if (!held_.empty()) {
      // The queue is full: the program has keys to read, and a wait with a
      // time limit sleeps it rather than spin.
      if (timeout_ms > 0) Sleep(timeout_ms);
      return;
    }
    if (input_ended_) {
      // Nothing more will come: a wait for a key would never end, and any
      // other wait sleeps its time.
      if (timeout_ms < 0) {
        sink.CloseRequested();
      } else if (timeout_ms > 0) {
        Sleep(timeout_ms);
      }
      return;
    }
    // An ending signal wakes the wait; the console then ends the run.
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {EndingSignalFd(), POLLIN, 0}};
    const int ready = poll(fds, 2, timeout_ms);
    if (ready <= 0 || EndingSignalled() || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return;
    char buf[4096];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
      decoder_.Feed(std::string_view(buf, static_cast<size_t>(n)), held_);
      // A pipe delivers whole sequences, and a terminal each key whole:
      // anything left over is complete too.
      pollfd more{STDIN_FILENO, POLLIN, 0};
      if (poll(&more, 1, 0) <= 0 || !(more.revents & POLLIN)) decoder_.Flush(held_);
      held_.DeliverTo(sink);
      return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // The last bytes (an Escape alone) are keys like any other: the program
    // reads them before it hears that nothing more will come.
    decoder_.Flush(held_);
    input_ended_ = true;
    if (!held_.DeliverTo(sink) && timeout_ms < 0) sink.CloseRequested();
  }

  void Close(bool) override {
    if (column_ > 0) EndLine();
    Flush();
    if (at_terminal_) LeaveKeyMode();
  }

 private:
  void Put(char ansi) {
    out_ += AnsiToUtf8(std::string_view(&ansi, 1));
    ++column_;
    written_ = true;
    field_line_ended_ = false;
  }
  void EndLine() {
    out_ += '\n';
    column_ = 0;
    written_ = true;
    field_line_ended_ = false;
  }
  void StartLine() {
    if (column_ > 0) EndLine();
  }
  void WriteLine(std::string_view ansi) {
    StartLine();
    for (char c : ansi) {
      if (static_cast<unsigned char>(c) >= 32) Put(c);
    }
    EndLine();
    // A field still open now lies above this line.
    if (in_field_) field_stale_ = true;
  }
  // The field's whole text on a line of its own.
  void ShowField(std::string_view ansi_text) {
    StartLine();
    for (char c : ansi_text) Put(c);
    shown_ = ansi_text;
    field_stale_ = false;
  }

  // A signal to end still wakes the sleep.
  static void Sleep(int timeout_ms) {
    pollfd signal_fd{EndingSignalFd(), POLLIN, 0};
    poll(&signal_fd, 1, timeout_ms);
  }

  void Flush() {
    if (out_.empty()) return;
    WriteAll(STDOUT_FILENO, out_);
    out_.clear();
  }

  KeyDecoder decoder_{false};
  bool at_terminal_ = false;
  HeldKeys held_;
  std::string out_;
  bool input_ended_ = false;
  size_t column_ = 0;  // characters on the line being written
  bool written_ = false;
  bool quiet_ = false;
  bool in_field_ = false;
  std::string shown_;         // the field's text as the stream's line has it
  bool field_stale_ = false;  // other lines came after the field's
  bool field_line_ended_ = false;
};

}  // namespace

std::unique_ptr<ConsoleFrontEnd> MakePlainFrontEnd() { return std::make_unique<PlainFrontEnd>(); }

}  // namespace morventa
