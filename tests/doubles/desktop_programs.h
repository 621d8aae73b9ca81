// Real X programs the window and input tests run on a virtual desktop: a
// window manager (openbox), and a small toolkit program (Tk's wish running
// text_window.tcl) with a titled window, a text field and a button, which
// tells on its standard output what happened to it. For the accessibility
// tests, a desktop session's accessibility bus and a GTK program
// (accessible_window.py) that shows its widgets on it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace morventa::testing {

// openbox on the display, up once it names itself on the root window
// (_NET_SUPPORTING_WM_CHECK); ended with the object.
// What a script run by the tests in the plain console beside a virtual
// desktop sees: that desktop, no Wayland and no terminal window, quiet sound,
// and a home of its own. Entries already in env stay.
std::map<std::string, std::string> PlainScriptEnvironment(const std::string& display, const std::string& home,
                                                          std::map<std::string, std::string> env = {});

class WindowManager {
 public:
  explicit WindowManager(const std::string& display);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  bool running() const { return running_; }

 private:
  pid_t pid_ = -1;
  bool running_ = false;
};

// The lines a program writes on its standard output, read as the test
// waits for them.
class ProgramLines {
 public:
  explicit ProgramLines(int fd = -1) : fd_(fd) {}
  ~ProgramLines();
  ProgramLines(const ProgramLines&) = delete;
  ProgramLines& operator=(const ProgramLines&) = delete;

  // Waits for a line the program writes from now on that satisfies the test
  // (lines read before are kept and looked at first); the line, or empty
  // when none came in time.
  std::string WaitForLine(const std::function<bool(const std::string&)>& test, int timeout_ms);
  std::string WaitForLine(const std::string& exact, int timeout_ms) {
    return WaitForLine([&](const std::string& l) { return l == exact; }, timeout_ms);
  }
  // Every line read so far.
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  bool ReadMore(int timeout_ms);

  int fd_;
  std::string pending_;
  std::vector<std::string> lines_;
  size_t looked_at_ = 0;
};

class TextWindow {
 public:
  // utf8_title: the window's title; field: the text field's first text.
  TextWindow(const std::string& display, const std::string& utf8_title, const std::string& field = {});
  ~TextWindow();
  TextWindow(const TextWindow&) = delete;
  TextWindow& operator=(const TextWindow&) = delete;

  // Waits until the window is shown ("pronta"); false when it did not come.
  bool WaitReady(int timeout_ms);
  pid_t pid() const { return pid_; }
  // Where the button's centre is on the screen, once ready.
  int button_x() const { return button_x_; }
  int button_y() const { return button_y_; }
  // What the program told (see ProgramLines).
  std::string WaitForLine(const std::function<bool(const std::string&)>& test, int timeout_ms) {
    return out_->WaitForLine(test, timeout_ms);
  }
  std::string WaitForLine(const std::string& exact, int timeout_ms) { return out_->WaitForLine(exact, timeout_ms); }
  const std::vector<std::string>& lines() const { return out_->lines(); }
  // Whether the program has ended, waiting up to timeout_ms.
  bool Ended(int timeout_ms);

 private:
  pid_t pid_ = -1;
  std::unique_ptr<ProgramLines> out_;
  int button_x_ = 0, button_y_ = 0;
};

// What a user's login brings up for assistive technology: a session bus
// of its own (dbus-daemon), the accessibility bus on it
// (at-spi-bus-launcher) and the accessibility registry
// (at-spi2-registryd); ended with the object.
class AccessibilitySession {
 public:
  explicit AccessibilitySession(const std::string& display);
  ~AccessibilitySession();
  AccessibilitySession(const AccessibilitySession&) = delete;
  AccessibilitySession& operator=(const AccessibilitySession&) = delete;

  // Empty once everything is up; else what did not start.
  const std::string& trouble() const { return trouble_; }
  // What a program of the session has in its environment to find the bus.
  const std::map<std::string, std::string>& environment() const { return env_; }

 private:
  bool Start(const std::string& display);

  std::string trouble_;
  std::string runtime_dir_;
  std::map<std::string, std::string> env_;
  pid_t bus_ = -1, launcher_ = -1, registry_ = -1;
  std::unique_ptr<ProgramLines> bus_out_;
};

// The GTK program accessible_window.py on the session's bus: a text field
// "Campo" (text "texto inicial"), a ticked check box "Marcar tudo", a check
// box "Avisar" and a greyed-out button "Enviar"; widget names for Focus and
// Centre: campo, caixa, aviso, botao. It tells when a program starts or
// stops listening to events on the accessibility bus ("ouvinte EVENT",
// "sem ouvinte EVENT").
class AccessibleWindow {
 public:
  AccessibleWindow(const std::string& display, const AccessibilitySession& session);
  ~AccessibleWindow();
  AccessibleWindow(const AccessibleWindow&) = delete;
  AccessibleWindow& operator=(const AccessibleWindow&) = delete;

  // Waits until its window is the active one, which focus changes need.
  bool WaitReady(int timeout_ms);
  // Gives a widget the keyboard focus; false when the program did not do so.
  bool Focus(const std::string& widget, int timeout_ms);
  struct Point {
    int x = 0, y = 0;
  };
  // Where a widget's centre is on the screen; (0, 0) when not told.
  Point Centre(const std::string& widget, int timeout_ms);
  // What the program told (see ProgramLines).
  std::string WaitForLine(const std::function<bool(const std::string&)>& test, int timeout_ms) {
    return out_->WaitForLine(test, timeout_ms);
  }

 private:
  void Send(const std::string& line);

  pid_t pid_ = -1;
  int in_ = -1;
  std::unique_ptr<ProgramLines> out_;
};

}  // namespace morventa::testing
