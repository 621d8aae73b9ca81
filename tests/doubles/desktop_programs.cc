#include "tests/doubles/desktop_programs.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "tests/support/run_program.h"

namespace morventa::testing {
namespace {

// The Tk program lies beside this file.
// An absolute path: the program runs in "/", and __FILE__ is only as absolute
// as the compiler's command line (a compiler cache may make it relative).
std::string TextWindowScript() { return TEST_DOUBLES_DIR "/text_window.tcl"; }

// Starts argv with DISPLAY set and, when out is given, its standard output
// on a pipe whose reading end goes to *out.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& display, int* out) {
  int fds[2] = {-1, -1};
  if (out && pipe2(fds, O_CLOEXEC) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    if (out) dup2(fds[1], 1);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    if (!out) dup2(null, 1);
    dup2(null, 2);
    ExecProgram(argv, {{"DISPLAY", display}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}}, "/");
  }
  if (out) {
    close(fds[1]);
    *out = fds[0];
  }
  return pid;
}

void End(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace

WindowManager::WindowManager(const std::string& display) {
  pid_ = Spawn({"/usr/bin/openbox", "--sm-disable"}, display, nullptr);
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return;
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  // Watched before the first look, so that the change cannot slip between.
  XSelectInput(d, DefaultRootWindow(d), PropertyChangeMask);
  running_ = WaitWithDeadline(
      10000,
      [&] {
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char* data = nullptr;
        XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data);
        if (data) XFree(data);
        return count == 1;
      },
      [&](int left) {
        while (XPending(d)) {
          XEvent e;
          XNextEvent(d, &e);
        }
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, left);
        return true;
      });
  XCloseDisplay(d);
}

WindowManager::~WindowManager() { End(pid_); }

TextWindow::TextWindow(const std::string& display, const std::string& utf8_title, const std::string& field) {
  pid_ = Spawn({"/usr/bin/wish", TextWindowScript(), utf8_title, field}, display, &out_);
}

TextWindow::~TextWindow() {
  End(pid_);
  if (out_ >= 0) close(out_);
}

bool TextWindow::ReadMore(int timeout_ms) {
  pollfd p{out_, POLLIN, 0};
  if (out_ < 0 || poll(&p, 1, timeout_ms) <= 0) return false;
  char buf[4096];
  const ssize_t n = read(out_, buf, sizeof buf);
  if (n <= 0) return false;
  pending_.append(buf, static_cast<size_t>(n));
  for (size_t nl; (nl = pending_.find('\n')) != std::string::npos;) {
    lines_.push_back(pending_.substr(0, nl));
    pending_.erase(0, nl + 1);
  }
  return true;
}

std::string TextWindow::WaitForLine(const std::function<bool(const std::string&)>& test, int timeout_ms) {
  std::string found;
  WaitWithDeadline(
      timeout_ms,
      [&] {
        for (; looked_at_ < lines_.size(); ++looked_at_) {
          if (test(lines_[looked_at_])) {
            found = lines_[looked_at_++];
            return true;
          }
        }
        return false;
      },
      [&](int left) { return ReadMore(left); });
  return found;
}

bool TextWindow::WaitReady(int timeout_ms) {
  const std::string ready = WaitForLine([](const std::string& l) { return l.starts_with("pronta "); }, timeout_ms);
  return std::sscanf(ready.c_str(), "pronta %d %d", &button_x_, &button_y_) == 2;
}

bool TextWindow::Ended(int timeout_ms) {
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd < 0) return false;
  pollfd p{pidfd, POLLIN, 0};
  const bool ended = poll(&p, 1, timeout_ms) == 1;
  close(pidfd);
  if (ended) {
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  return ended;
}

}  // namespace morventa::testing
