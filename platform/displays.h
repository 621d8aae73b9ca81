// The desktop the program was started in, as its environment named it. Read
// once by the program's entry; every part that reaches the desktop (the
// console window, the clipboard, the window in front) is given these.
#pragma once

#include <string>

namespace morventa {

struct Displays {
  std::string x11;          // DISPLAY; empty: no X display
  std::string wayland;      // WAYLAND_DISPLAY; empty: no compositor
  std::string runtime_dir;  // XDG_RUNTIME_DIR, where a compositor's socket lies
};

}  // namespace morventa
