#include "platform/desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <vector>

#include "platform/x11_properties.h"

namespace morventa {

struct Desktop::Connection {
  explicit Connection(Display* d) : dpy(d) {
    net_active_window = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    net_wm_name = XInternAtom(dpy, "_NET_WM_NAME", False);
    net_frame_extents = XInternAtom(dpy, "_NET_FRAME_EXTENTS", False);
    utf8_string = XInternAtom(dpy, "UTF8_STRING", False);
  }
  ~Connection() { XCloseDisplay(dpy); }

  Window Root() const { return DefaultRootWindow(dpy); }

  // The window the window manager says is active; None when it says nothing.
  Window ActiveWindow() {
    auto p = ReadXProperty(dpy, Root(), net_active_window, XA_WINDOW, 1);
    if (!p || p->format != 32 || p->longs.empty()) return None;
    return static_cast<Window>(p->longs[0]);
  }

  Display* dpy;
  Atom net_active_window, net_wm_name, net_frame_extents, utf8_string;
};

Desktop::Desktop(std::string display_name) : display_name_(std::move(display_name)) {}

Desktop::~Desktop() = default;

void Desktop::UseDisplay(std::string display_name) {
  connection_.reset();
  tried_ = false;
  display_name_ = std::move(display_name);
}

Desktop::Connection* Desktop::Connect() {
  if (!tried_) {
    // One try per display: a desktop that was not there at the first
    // question is not looked for again on every poll of a wait.
    tried_ = true;
    if (Display* dpy = OpenDesktopDisplay(display_name_)) connection_ = std::make_unique<Connection>(dpy);
  }
  return connection_.get();
}

bool Desktop::Reachable() { return Connect() != nullptr; }

std::string Desktop::ActiveWindowTitle(size_t max_chars) {
  Connection* c = Connect();
  if (!c) return {};
  const Window w = c->ActiveWindow();
  if (w == None) return {};
  return XWindowTitle(c->dpy, w, max_chars);
}

std::optional<ScreenPoint> Desktop::PointerPosition() {
  Connection* c = Connect();
  if (!c) return std::nullopt;
  Window root_return, child;
  int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(c->dpy, c->Root(), &root_return, &child, &root_x, &root_y, &win_x, &win_y,
                     &mask)) {
    // The pointer is on another screen: where it stands there is no
    // position on ours.
    return ScreenPoint{};
  }
  return ScreenPoint{root_x, root_y};
}

std::optional<WindowFrame> Desktop::ActiveWindowFrame() {
  Connection* c = Connect();
  if (!c) return std::nullopt;
  const Window w = c->ActiveWindow();
  if (w == None) return std::nullopt;
  int x = 0, y = 0;
  Window child;
  if (!XTranslateCoordinates(c->dpy, w, c->Root(), 0, 0, &x, &y, &child)) return std::nullopt;
  // x, y is the window's own top-left corner; the window manager's frame
  // (left, right, top, bottom) lies around it.
  int left = 0, top = 0;
  if (auto p = ReadXProperty(c->dpy, w, c->net_frame_extents, XA_CARDINAL, 4);
      p && p->format == 32 && p->longs.size() == 4) {
    left = static_cast<int>(p->longs[0]);
    top = static_cast<int>(p->longs[2]);
  }
  return WindowFrame{x - left, y - top, left};
}

std::optional<unsigned long> Desktop::ActiveWindowId() {
  Connection* c = Connect();
  if (!c) return std::nullopt;
  const Window w = c->ActiveWindow();
  if (w == None) return std::nullopt;
  return static_cast<unsigned long>(w);
}

bool Desktop::WindowInFront(unsigned long window) {
  Connection* c = Connect();
  if (!c || window == None) return false;
  const Window active = c->ActiveWindow();
  if (active == None) return false;
  const Window root = c->Root();
  Window w = window;
  // Up the tree from our window; the active one is met on the way when it
  // holds ours. A window gone away ends the walk.
  while (w != None && w != root) {
    if (w == active) return true;
    Window root_return = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(c->dpy, w, &root_return, &parent, &children, &count)) return false;
    if (children) XFree(children);
    w = parent;
  }
  return false;
}

}  // namespace morventa
