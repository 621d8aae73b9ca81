// Real X programs the window and input tests run on a virtual desktop: a
// window manager (openbox), and a small toolkit program (Tk's wish running
// text_window.tcl) with a titled window, a text field and a button, which
// tells on its standard output what happened to it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace morventa::testing {

// openbox on the display, up once it names itself on the root window
// (_NET_SUPPORTING_WM_CHECK); ended with the object.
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
  // Waits for a line the program writes from now on that satisfies the test
  // (lines read before are kept and looked at first); the line, or empty
  // when none came in time.
  std::string WaitForLine(const std::function<bool(const std::string&)>& test, int timeout_ms);
  std::string WaitForLine(const std::string& exact, int timeout_ms) {
    return WaitForLine([&](const std::string& l) { return l == exact; }, timeout_ms);
  }
  // Every line read so far.
  const std::vector<std::string>& lines() const { return lines_; }
  // Whether the program has ended, waiting up to timeout_ms.
  bool Ended(int timeout_ms);

 private:
  bool ReadMore(int timeout_ms);

  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
  std::vector<std::string> lines_;
  size_t looked_at_ = 0;
  int button_x_ = 0, button_y_ = 0;
};

}  // namespace morventa::testing
