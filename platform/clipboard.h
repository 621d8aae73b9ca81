// The system clipboard behind one small interface. Text crosses it as UTF-8;
// the console converts to and from the Windows-1252 text of the system.
//
// Backends: the Wayland clipboard (wl-copy and wl-paste of wl-clipboard) when
// the compositor answers, the X11 clipboard (xclip) when the X server answers, and otherwise a clipboard kept
// inside the process, so copy and paste still work between the line editor,
// TRANSFERE and screen review in a bare terminal.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/displays.h"

namespace morventa {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Replaces the clipboard's contents with a text; false when the clipboard
  // could not take it.
  virtual bool PutText(std::string_view utf8) = 0;
  // The clipboard's text; nothing when it holds no text or cannot be reached.
  virtual std::optional<std::string> GetText() = 0;
};

using ClipboardFactory = std::function<std::unique_ptr<Clipboard>()>;

std::unique_ptr<Clipboard> MakeProcessClipboard();
// The CLIPBOARD selection of the X display named, served by xclip; the
// program must be on the PATH.
std::unique_ptr<Clipboard> MakeX11Clipboard(std::string display_name = {});
std::unique_ptr<Clipboard> MakeWaylandClipboard();

// True when something accepts connections at the display a DISPLAY value
// names (":0", "unix:0.0", "host:1", a socket path); the same for a
// WAYLAND_DISPLAY value (a name under runtime_dir or a path).
bool X11DisplayAnswers(std::string_view display);
bool WaylandDisplayAnswers(std::string_view display, std::string_view runtime_dir);

// The one place that picks the backend: the desktop's clipboard when its
// display answers and its tools are on search_path (a PATH value), else one
// inside the process.
std::unique_ptr<Clipboard> ChooseClipboard(const Displays& displays, std::string_view search_path);

}  // namespace morventa
