// The terminal front end: the 80 x 25 grid drawn at the top left of the
// user's terminal in raw mode. A terminal smaller than the grid shows the part
// of it around the cursor, so the line being typed is always in view. Output
// is collected and written once per pump; signals are only noted in their
// handlers and acted on in the event wait.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/file_descriptor.h"
#include "base/text_encoding.h"
#include "platform/signals.h"
#include "platform/terminal/held_keys.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/key_mode.h"
#include "platform/terminal/stream_front_ends.h"

namespace morventa {
namespace {

int g_resize_pipe[2] = {-1, -1};
volatile sig_atomic_t g_resized = 0;

// Resetting the scroll region homes the cursor, so it is saved around that:
// the shell's prompt must come where Close left the cursor, below the grid.
// The title the terminal had before the program is taken back from xterm's
// title stack, where Open pushed it.
constexpr char kRestoreSequence[] =
    "\x1b[0m\x1b" "7\x1b[r\x1b" "8\x1b[?1006l\x1b[?1000l\x1b[>4;0m\x1b[?25h\x1b[23;0t";

void OnResize(int) {
  g_resized = 1;
  const unsigned char byte = 0;
  ssize_t ignored = write(g_resize_pipe[1], &byte, 1);
  (void)ignored;
}

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// Bytes a terminal would obey instead of showing: C0 controls, DEL, and the
// five bytes Windows-1252 leaves undefined, which stand for C1 controls (the
// terminal would take 0x90 as the start of a device control string).
bool Showable(unsigned char c) {
  if (c < 32 || c == 127) return false;
  return CodePointFromAnsi(c) < 0x80 || CodePointFromAnsi(c) > 0x9F;
}

class TerminalFrontEnd : public ConsoleFrontEnd {
 public:
  TerminalFrontEnd() {
    in_fd_ = STDIN_FILENO;
    out_fd_ = STDOUT_FILENO;
    if (!isatty(in_fd_) || !isatty(out_fd_)) {
      own_fd_ = open("/dev/tty", O_RDWR | O_CLOEXEC);
      if (own_fd_ >= 0) in_fd_ = out_fd_ = own_fd_;
    }
  }

  ~TerminalFrontEnd() override {
    Close(false);
    if (own_fd_ >= 0) close(own_fd_);
  }

  void Open(const TextGrid& grid, const ColourMap& colours) override {
    grid_ = &grid;
    colours_ = &colours;
    EnterRawMode();
    QuerySize();
    full_repaint_ = true;
    // The title is pushed only when the restore, which pops it, will run.
    if (InKeyMode()) out_ += "\x1b[22;0t";
    out_ += "\x1b[?1000h\x1b[?1006h\x1b[>4;1m";
  }

  void DrawSpan(int row, int, int) override { dirty_[row] = true; }

  void Scrolled() override {
    ++pending_scrolls_;
    for (int r = 0; r < kRows - 1; ++r) dirty_[r] = dirty_[r + 1];
    dirty_[kRows - 1] = true;
  }

  void RepaintAll() override { full_repaint_ = true; }

  void CursorChanged(int column, int row, bool awaiting_key) override {
    cursor_column_ = column;
    cursor_row_ = row;
    awaiting_key_ = awaiting_key;
  }

  void SetTitle(std::string_view ansi_title) override {
    out_ += "\x1b]2;";
    for (unsigned char c : ansi_title)
      if (Showable(c)) out_ += AnsiToUtf8(std::string_view(reinterpret_cast<const char*>(&c), 1));
    out_ += '\a';
  }

  void Beep() override { out_ += '\a'; }

  ViewSize VisibleSize() const override { return {term_columns_, term_rows_}; }

  BrailleSeat BrailleDisplaySeat() const override { return {BrailleSeat::Kind::kTerminal, 0}; }
  void WatchDescriptor(int fd) override { watched_fd_ = fd; }

  void WaitEvents(ConsoleEvents& sink, int timeout_ms) override {
    Render();
    // Keys read before and not yet taken (a paste longer than the key
    // queue) go first; while some wait, the terminal's input waits too.
    if (held_.DeliverTo(sink)) return;
    const bool holding = !held_.empty();
    // An ending signal wakes the wait; the console then ends the run.
    // A key of the Braille display ends the wait too; the console reads it.
    pollfd fds[4] = {{holding ? -1 : in_fd_, POLLIN, 0}, {g_resize_pipe[0], POLLIN, 0},
                     {EndingSignalFd(), POLLIN, 0}, {watched_fd_, POLLIN, 0}};
    // An Escape alone is told from the start of a sequence by a short pause.
    const int wait = decoder_.pending() ? 30 : timeout_ms;
    const int ready = poll(fds, 4, wait);
    if (ready == 0 && decoder_.pending()) {
      decoder_.Flush(held_);
      held_.DeliverTo(sink);
    }
    if (ready <= 0 || EndingSignalled()) return;
    if (fds[1].revents & POLLIN) {
      unsigned char drained[64];
      while (read(g_resize_pipe[0], drained, sizeof drained) > 0) {
      }
      if (g_resized) {
        g_resized = 0;
        QuerySize();
        sink.RepaintRequested();
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[4096];
      const ssize_t n = read(in_fd_, buf, sizeof buf);
      if (n > 0) {
        decoder_.Feed(std::string_view(buf, static_cast<size_t>(n)), held_);
        held_.DeliverTo(sink);
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        sink.CloseRequested();  // the terminal went away
      }
    }
  }

  void Close(bool) override {
    if (!grid_) return;
    Render();
    // Leave the final screen in view and put the shell prompt below it.
    out_ += "\x1b[0m\x1b[r\x1b[";
    AppendNumber(out_, ViewRows());
    out_ += ";1H\r\n";
    WriteAll(out_fd_, out_);
    out_.clear();
    LeaveKeyMode();
    grid_ = nullptr;
  }

 private:
  void EnterRawMode() {
    if (!EnterKeyMode(in_fd_, false, kRestoreSequence)) return;
    if (g_resize_pipe[0] < 0 && pipe2(g_resize_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
      g_resize_pipe[0] = g_resize_pipe[1] = -1;
    }
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnResize;
    sigaction(SIGWINCH, &sa, nullptr);
  }

  void QuerySize() {
    winsize ws;
    if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      term_rows_ = ws.ws_row;
      term_columns_ = ws.ws_col;
    }
  }

  void Colour(uint8_t attribute) {
    const Rgb fg = colours_->Colour(attribute & 15);
    const Rgb bg = colours_->Colour(attribute >> 4);
    out_ += "\x1b[38;2;";
    AppendNumber(out_, fg.r); out_ += ';'; AppendNumber(out_, fg.g); out_ += ';';
    AppendNumber(out_, fg.b);
    out_ += ";48;2;";
    AppendNumber(out_, bg.r); out_ += ';'; AppendNumber(out_, bg.g); out_ += ';';
    AppendNumber(out_, bg.b);
    out_ += 'm';
  }

  int ViewRows() const { return std::min(kRows, term_rows_); }
  int ViewColumns() const { return std::min(kColumns, term_columns_); }

  // Moves the view so that the cursor's cell is in it: rows as little as
  // needed, as a terminal scrolls; columns by half a view, so that typing
  // along a row does not shift every cell at each key.
  void FollowCursor() {
    const int rows = ViewRows();
    const int columns = ViewColumns();
    if (cursor_row_ < view_top_) view_top_ = cursor_row_;
    if (cursor_row_ >= view_top_ + rows) view_top_ = cursor_row_ - rows + 1;
    view_top_ = std::clamp(view_top_, 0, kRows - rows);
    // The cursor may rest just beyond the last column; it shows on it.
    const int column = std::min(cursor_column_, kColumns - 1);
    if (column < view_left_ || column >= view_left_ + columns) view_left_ = column - columns / 2;
    view_left_ = std::clamp(view_left_, 0, kColumns - columns);
  }

  void DrawRow(int row) {
    if (row < view_top_ || row >= view_top_ + ViewRows()) return;
    out_ += "\x1b[";
    AppendNumber(out_, row - view_top_ + 1);
    out_ += ";1H";
    int last = -1;
    for (int col = view_left_; col < view_left_ + ViewColumns(); ++col) {
      const int at = row * kColumns + col;
      if (grid_->attrs[at] != last) {
        last = grid_->attrs[at];
        Colour(grid_->attrs[at]);
      }
      const unsigned char c = grid_->chars[at];
      if (!Showable(c)) {
        out_ += ' ';
      } else if (c < 128) {
        out_ += static_cast<char>(c);
      } else {
        out_ += AnsiToUtf8(std::string_view(reinterpret_cast<const char*>(&c), 1));
      }
    }
  }

  void Render() {
    if (!grid_) return;
    const int rows = ViewRows();
    FollowCursor();
    // A view that moved shows other cells in every place.
    if (view_top_ != drawn_top_ || view_left_ != drawn_left_ || pending_scrolls_ >= rows) {
      full_repaint_ = true;
    }
    if (full_repaint_) {
      out_ += "\x1b[0m\x1b[2J";
      for (int r = view_top_; r < view_top_ + rows; ++r) DrawRow(r);
      full_repaint_ = false;
      drawn_top_ = view_top_;
      drawn_left_ = view_left_;
    } else {
      if (pending_scrolls_ > 0) {
        // Let the terminal move the rows of the view; only the rows that
        // come in at its bottom are drawn. They come in uncoloured where the
        // terminal is wider than the grid.
        out_ += "\x1b[0m\x1b[1;";
        AppendNumber(out_, rows);
        out_ += "r\x1b[";
        AppendNumber(out_, rows);
        out_ += ";1H";
        out_.append(static_cast<size_t>(pending_scrolls_), '\n');
        out_ += "\x1b[r";
        for (int r = view_top_ + rows - pending_scrolls_; r < view_top_ + rows; ++r)
          dirty_[r] = true;
      }
      for (int r = view_top_; r < view_top_ + rows; ++r)
        if (dirty_[r]) DrawRow(r);
    }
    std::fill(std::begin(dirty_), std::end(dirty_), false);
    pending_scrolls_ = 0;
    out_ += "\x1b[";
    AppendNumber(out_, cursor_row_ - view_top_ + 1);
    out_ += ';';
    AppendNumber(out_, std::min(cursor_column_ - view_left_ + 1, ViewColumns()));
    // As the console's caret: shown only while the program waits for a key,
    // so that whoever watches knows when typing is expected.
    out_ += awaiting_key_ ? "H\x1b[?25h" : "H\x1b[?25l";
    WriteAll(out_fd_, out_);
    out_.clear();
  }

  int in_fd_;
  int watched_fd_ = -1;
  int out_fd_;
  int own_fd_ = -1;
  const TextGrid* grid_ = nullptr;
  const ColourMap* colours_ = nullptr;
  KeyDecoder decoder_{true};
  HeldKeys held_;
  std::string out_;
  bool dirty_[kRows] = {};
  bool full_repaint_ = true;
  int pending_scrolls_ = 0;
  int cursor_column_ = 0;
  int cursor_row_ = 0;
  bool awaiting_key_ = false;
  int term_rows_ = kRows;
  int term_columns_ = kColumns;
  // The grid's cell at the view's top left, and where it was when the
  // terminal was last drawn.
  int view_top_ = 0;
  int view_left_ = 0;
  int drawn_top_ = 0;
  int drawn_left_ = 0;
};

}  // namespace

std::unique_ptr<ConsoleFrontEnd> MakeTerminalFrontEnd() {
  return std::make_unique<TerminalFrontEnd>();
}

}  // namespace morventa
