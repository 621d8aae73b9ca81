// DesktopControl: the connection and the top-level windows.
#include "platform/windows/desktop_control.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <utility>

#include "platform/windows/x_connection.h"
#include "platform/x11_properties.h"

namespace morventa {
namespace {

constexpr long kNormalState = 1;
constexpr long kIconicState = 3;

std::vector<Window> WindowList(Display* dpy, Window root, Atom name) {
  std::vector<Window> list;
  if (auto p = ReadXProperty(dpy, root, name, XA_WINDOW, 4096); p && p->format == 32) {
    for (long w : p->longs) list.push_back(static_cast<Window>(w));
  }
  return list;
}

}  // namespace

DesktopControl::Connection::Connection(Display* d) : dpy(d) {}

DesktopControl::Connection::~Connection() {
  // The spare keys go back to being empty, as the layout had them.
  for (KeyCode code : bound_keys) {
    KeySym none[2] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(dpy, code, 2, none, 1);
  }
  XSync(dpy, False);
  XCloseDisplay(dpy);
}

bool DesktopControl::Connection::WindowManagerSupports(const char* hint) {
  const Atom wanted = Intern(hint);
  auto p = ReadXProperty(dpy, Root(), Intern("_NET_SUPPORTED"), XA_ATOM, 4096);
  return p && p->format == 32 &&
         std::find(p->longs.begin(), p->longs.end(), static_cast<long>(wanted)) != p->longs.end();
}

DesktopControl::DesktopControl(std::string display_name) : display_name_(std::move(display_name)) {}

DesktopControl::~DesktopControl() = default;

DesktopControl::Connection* DesktopControl::Connect() {
  if (!tried_) {
    // One try: a desktop that was not there at the first command is not
    // looked for again on every keystroke.
    tried_ = true;
    if (Display* dpy = OpenDesktopDisplay(display_name_)) connection_ = std::make_unique<Connection>(dpy);
  }
  return connection_.get();
}

bool DesktopControl::Reachable() { return Connect() != nullptr; }

std::vector<TopLevelWindow> DesktopControl::TopLevelWindows(size_t max_title) {
  std::vector<TopLevelWindow> found;
  Connection* c = Connect();
  if (!c) return found;
  Display* dpy = c->dpy;
  // The window manager's list of the windows it manages, bottom to top;
  // without one, the root's children are the programs' own windows.
  std::vector<Window> windows = WindowList(dpy, c->Root(), c->Intern("_NET_CLIENT_LIST_STACKING"));
  if (windows.empty()) windows = WindowList(dpy, c->Root(), c->Intern("_NET_CLIENT_LIST"));
  if (windows.empty()) {
    Window root_return, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(dpy, c->Root(), &root_return, &parent, &children, &count)) {
      windows.assign(children, children + count);
      if (children) XFree(children);
    }
  }
  std::reverse(windows.begin(), windows.end());
  const Atom wm_state = c->Intern("WM_STATE");
  for (Window w : windows) {
    // Shown or minimised: a window manager says so in WM_STATE (a window on
    // another workspace counts as shown); without one, the map state tells.
    bool shown = false;
    if (auto p = ReadXProperty(dpy, w, wm_state, wm_state, 2); p && p->format == 32 && !p->longs.empty()) {
      shown = p->longs[0] == kNormalState || p->longs[0] == kIconicState;
    } else {
      XWindowAttributes attrs;
      shown = XGetWindowAttributes(dpy, w, &attrs) && !attrs.override_redirect &&
              attrs.map_state == IsViewable;
    }
    if (!shown) continue;
    std::string title = XWindowTitle(dpy, w, max_title);
    if (title.empty()) continue;
    found.push_back({w, std::move(title)});
  }
  return found;
}

unsigned long DesktopControl::ActiveWindow() {
  Connection* c = Connect();
  if (!c) return 0;
  if (auto p = ReadXProperty(c->dpy, c->Root(), c->Intern("_NET_ACTIVE_WINDOW"), XA_WINDOW, 1);
      p && p->format == 32 && !p->longs.empty()) {
    return static_cast<unsigned long>(p->longs[0]);
  }
  // No window manager: the window with the keyboard is the one in front.
  Window focus = None;
  int revert = 0;
  XGetInputFocus(c->dpy, &focus, &revert);
  return focus == PointerRoot ? 0 : focus;
}

void DesktopControl::Act(unsigned long window, WindowAction action) {
  Connection* c = Connect();
  if (!c) return;
  Display* dpy = c->dpy;
  const Window w = window;
  // The EWMH request that changes a window's maximised state.
  auto maximised = [&](bool on) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = c->Intern("_NET_WM_STATE");
    e.xclient.format = 32;
    e.xclient.data.l[0] = on ? 1 : 0;  // add or remove
    e.xclient.data.l[1] = static_cast<long>(c->Intern("_NET_WM_STATE_MAXIMIZED_VERT"));
    e.xclient.data.l[2] = static_cast<long>(c->Intern("_NET_WM_STATE_MAXIMIZED_HORZ"));
    e.xclient.data.l[3] = 2;  // asked for by the user's tools, as a pager would
    XSendEvent(dpy, c->Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  };
  // The EWMH requests a pager makes: the window's desktop shown first, when
  // it lies on another, then the window itself.
  auto to_window_manager = [&](Window about, const char* request, long first) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = about;
    e.xclient.message_type = c->Intern(request);
    e.xclient.format = 32;
    e.xclient.data.l[0] = first;
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, c->Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  };
  auto activate = [&] {
    if (c->WindowManagerSupports("_NET_ACTIVE_WINDOW")) {
      const auto desktop = ReadXProperty(dpy, w, c->Intern("_NET_WM_DESKTOP"), XA_CARDINAL, 1);
      const auto current = ReadXProperty(dpy, c->Root(), c->Intern("_NET_CURRENT_DESKTOP"), XA_CARDINAL, 1);
      if (desktop && current && desktop->format == 32 && current->format == 32 && !desktop->longs.empty() &&
          !current->longs.empty() && desktop->longs[0] != current->longs[0] &&
          static_cast<unsigned long>(desktop->longs[0]) != 0xFFFFFFFFul) {  // all desktops
        to_window_manager(c->Root(), "_NET_CURRENT_DESKTOP", desktop->longs[0]);
      }
      to_window_manager(w, "_NET_ACTIVE_WINDOW", 2);  // asked for by the user's tools
    } else {
      XMapRaised(dpy, w);
      XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    }
  };
  switch (action) {
    case WindowAction::kClose: {
      // Only a program that takes the request is asked; asking the window
      // manager instead would let it kill one that does not.
      Atom* protocols = nullptr;
      int count = 0;
      const Atom delete_window = c->Intern("WM_DELETE_WINDOW");
      bool takes_it = false;
      if (XGetWMProtocols(dpy, w, &protocols, &count)) {
        takes_it = std::find(protocols, protocols + count, delete_window) != protocols + count;
        XFree(protocols);
      }
      if (takes_it) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = c->Intern("WM_PROTOCOLS");
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(delete_window);
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, w, False, NoEventMask, &e);
      }
      break;
    }
    case WindowAction::kNormal:
      maximised(false);
      activate();
      break;
    case WindowAction::kMaximise:
      maximised(true);
      activate();
      break;
    case WindowAction::kMinimise:
      XIconifyWindow(dpy, w, DefaultScreen(dpy));
      break;
  }
  XSync(dpy, False);
}

}  // namespace morventa
