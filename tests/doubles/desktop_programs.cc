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
#include <filesystem>
#include <map>

#include "tests/support/run_program.h"

namespace morventa::testing {
namespace {

// The Tk program lies beside this file.
std::string TextWindowScript() { return TEST_DOUBLES_DIR "/text_window.tcl"; }

// Starts argv with DISPLAY and env set and, when out is given, its standard
// output on a pipe whose reading end goes to *out; when in is given, its
// standard input on a pipe whose writing end goes to *in.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& display, int* out, int* in = nullptr,
            std::map<std::string, std::string> env = {}) {
  int fds[2] = {-1, -1};
  int in_fds[2] = {-1, -1};
  if (out && pipe2(fds, O_CLOEXEC) != 0) return -1;
  if (in && pipe2(in_fds, O_CLOEXEC) != 0) return -1;
  env.emplace("DISPLAY", display);
  env.emplace("LANG", "C.UTF-8");
  env.emplace("LC_ALL", "C.UTF-8");
  const pid_t pid = fork();
  if (pid == 0) {
    if (out) dup2(fds[1], 1);
    const int null = open("/dev/null", O_RDWR);
    dup2(in ? in_fds[0] : null, 0);
    if (!out) dup2(null, 1);
    dup2(null, 2);
    ExecProgram(argv, env, "/");
  }
  if (out) {
    close(fds[1]);
    *out = fds[0];
  }
  if (in) {
    close(in_fds[0]);
    *in = in_fds[1];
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
  int out = -1;
  pid_ = Spawn({"/usr/bin/wish", TextWindowScript(), utf8_title, field}, display, &out);
  out_ = std::make_unique<ProgramLines>(out);
}

TextWindow::~TextWindow() { End(pid_); }

ProgramLines::~ProgramLines() {
  if (fd_ >= 0) close(fd_);
}

bool ProgramLines::ReadMore(int timeout_ms) {
  pollfd p{fd_, POLLIN, 0};
  if (fd_ < 0 || poll(&p, 1, timeout_ms) <= 0) return false;
  char buf[4096];
  const ssize_t n = read(fd_, buf, sizeof buf);
  if (n <= 0) return false;
  pending_.append(buf, static_cast<size_t>(n));
  for (size_t nl; (nl = pending_.find('\n')) != std::string::npos;) {
    lines_.push_back(pending_.substr(0, nl));
    pending_.erase(0, nl + 1);
  }
  return true;
}

std::string ProgramLines::WaitForLine(const std::function<bool(const std::string&)>& test, int timeout_ms) {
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

namespace morventa::testing {
namespace {

constexpr const char* kBusDaemon = "/usr/bin/dbus-daemon";
constexpr const char* kBusLauncher = "/usr/libexec/at-spi-bus-launcher";
constexpr const char* kRegistry = "/usr/libexec/at-spi2-registryd";
constexpr const char* kGdbus = "/usr/bin/gdbus";
constexpr const char* kPython = "/usr/bin/python3";
constexpr int kStartSeconds = 10;

std::string AccessibleWindowScript() { return TEST_DOUBLES_DIR "/accessible_window.py"; }

}  // namespace

AccessibilitySession::AccessibilitySession(const std::string& display) {
  if (!Start(display) && trouble_.empty()) trouble_ = "the accessibility bus did not start";
}

bool AccessibilitySession::Start(const std::string& display) {
  for (const char* program : {kBusDaemon, kBusLauncher, kRegistry, kGdbus, kPython}) {
    if (access(program, X_OK) != 0) {
      trouble_ = std::string(program) + " is not installed";
      return false;
    }
  }
  const ProgramResult gtk = RunProgram(
      {kPython, "-c", "import gi; gi.require_version('Gtk', '3.0'); from gi.repository import Gtk"}, "", {}, "/");
  if (gtk.status != 0) {
    trouble_ = "Python's GTK 3 bindings are not installed";
    return false;
  }
  runtime_dir_ = MakeTempDir();
  int out = -1;
  bus_ = Spawn({kBusDaemon, "--session", "--nofork", "--nopidfile", "--print-address=1"}, display, &out);
  bus_out_ = std::make_unique<ProgramLines>(out);
  const std::string address =
      bus_out_->WaitForLine([](const std::string& l) { return !l.empty(); }, kStartSeconds * 1000);
  if (address.empty()) return false;
  // The launcher keeps the accessibility bus's socket in the runtime folder.
  env_ = {{"DBUS_SESSION_BUS_ADDRESS", address}, {"XDG_RUNTIME_DIR", runtime_dir_}};
  launcher_ = Spawn({kBusLauncher, "--launch-immediately"}, display, nullptr, nullptr, env_);
  const std::string timeout = std::to_string(kStartSeconds);
  if (RunProgram({kGdbus, "wait", "--session", "--timeout", timeout, "org.a11y.Bus"}, "", env_, "/").status != 0) {
    return false;
  }
  const ProgramResult a11y = RunProgram({kGdbus, "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                                         "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"},
                                        "", env_, "/");
  // The answer reads ('unix:path=...',).
  const size_t open = a11y.out.find('\'');
  const size_t close = a11y.out.rfind('\'');
  if (a11y.status != 0 || open == std::string::npos || close <= open) return false;
  const std::string a11y_address = a11y.out.substr(open + 1, close - open - 1);
  registry_ = Spawn({kRegistry}, display, nullptr, nullptr, env_);
  return RunProgram({kGdbus, "wait", "--address", a11y_address, "--timeout", timeout, "org.a11y.atspi.Registry"},
                    "", env_, "/")
             .status == 0;
}

AccessibilitySession::~AccessibilitySession() {
  End(registry_);
  End(launcher_);
  End(bus_);
  if (!runtime_dir_.empty()) std::filesystem::remove_all(runtime_dir_);
}

AccessibleWindow::AccessibleWindow(const std::string& display, const AccessibilitySession& session) {
  int out = -1;
  pid_ = Spawn({kPython, AccessibleWindowScript()}, display, &out, &in_, session.environment());
  out_ = std::make_unique<ProgramLines>(out);
}

AccessibleWindow::~AccessibleWindow() {
  if (in_ >= 0) close(in_);
  End(pid_);
}

bool AccessibleWindow::WaitReady(int timeout_ms) { return !out_->WaitForLine("pronta", timeout_ms).empty(); }

void AccessibleWindow::Send(const std::string& line) {
  const std::string bytes = line + "\n";
  if (write(in_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    // The program is gone: the waits for its answer tell.
  }
}

bool AccessibleWindow::Focus(const std::string& widget, int timeout_ms) {
  Send("foco " + widget);
  return !out_->WaitForLine("focado " + widget, timeout_ms).empty();
}

AccessibleWindow::Point AccessibleWindow::Centre(const std::string& widget, int timeout_ms) {
  Send("centro " + widget);
  const std::string start = "centro " + widget + " ";
  const std::string line = WaitForLine([&](const std::string& l) { return l.starts_with(start); }, timeout_ms);
  Point p;
  if (std::sscanf(line.c_str() + std::min(line.size(), start.size()), "%d %d", &p.x, &p.y) != 2) return {};
  return p;
}

std::map<std::string, std::string> PlainScriptEnvironment(const std::string& display, const std::string& home,
                                                          std::map<std::string, std::string> env) {
  env.emplace("MORVENTA_CONSOLE", "plain");
  env.emplace("MORVENTA_AUDIO", "null");
  env.emplace("DISPLAY", display);
  env.emplace("WAYLAND_DISPLAY", "");
  env.emplace("WINDOWID", "");
  env.emplace("HOME", home);
  env.emplace("XDG_CONFIG_HOME", home + "/config");
  return env;
}

}  // namespace morventa::testing
