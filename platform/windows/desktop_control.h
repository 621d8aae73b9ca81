// Acting on the desktop around the console: the top-level windows of other
// programs (found by title, closed, restored, maximised, minimised) and
// synthetic keys and mouse clicks sent to whatever window is in front.
// Backed by an X display through Xlib and XTest, with the window manager's
// conventions (EWMH); with no display nothing is found and nothing is sent,
// so a script still runs in a bare terminal or on a Wayland desktop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace morventa {

struct TopLevelWindow {
  unsigned long id = 0;
  std::string title;  // Windows-1252
};

enum class WindowAction { kClose, kNormal, kMaximise, kMinimise };

// The accents of the dead keys an accented letter is typed with.
enum class Accent { kNone, kGrave, kAcute, kCircumflex, kTilde, kDiaeresis };

// Modifiers held around a key, pressed in this order and let go in the same.
struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

class DesktopControl {
 public:
  // display_name: the X display; empty: none. Nothing is opened before the
  // first use.
  explicit DesktopControl(std::string display_name = {});
  ~DesktopControl();
  DesktopControl(const DesktopControl&) = delete;
  DesktopControl& operator=(const DesktopControl&) = delete;

  bool Reachable();

  // The managed top-level windows that are shown or minimised and have a
  // title, the one in front first; titles cut to max_title characters.
  std::vector<TopLevelWindow> TopLevelWindows(size_t max_title);
  // Close: a polite request (WM_DELETE_WINDOW) that the program may answer
  // as it likes; a program that does not take such requests is left alone.
  // Normal and Maximise also bring the window to the front.
  void Act(unsigned long window, WindowAction action);
  // The window in front (0: none).
  unsigned long ActiveWindow();

  // Types one character (Unicode) as the server's keyboard layout types it:
  // with the key that gives it; else, for an accented letter, with the
  // layout's dead key for the accent and then the base letter; else with a
  // spare key bound to the character for the rest of the run.
  void TypeCharacter(char32_t ch, Accent accent = Accent::kNone, char32_t base = 0);
  // Presses and lets go a key named by its Windows virtual-key code, with
  // modifiers. A code with no key on this desktop does nothing.
  void PressKey(int virtual_key, KeyModifiers mods);
  // Presses and lets go the key of a character with the given modifiers
  // added to those the character needs.
  void PressCharacterKey(char32_t ch, KeyModifiers mods);

  void MovePointer(int x, int y);
  // Left-button clicks where the pointer is (2: a double click).
  void Click(int count);

 private:
  struct Connection;
  Connection* Connect();

  std::string display_name_;
  std::unique_ptr<Connection> connection_;
  bool tried_ = false;
};

}  // namespace morventa
