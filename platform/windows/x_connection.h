// The X connection behind DesktopControl, shared by its window and input
// halves. Only platform/windows/ includes this header.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/windows/desktop_control.h"

namespace morventa {

// A key and the modifier bits (ShiftMask, Mod5Mask ...) that give a keysym.
struct KeyStroke {
  KeyCode code = 0;
  unsigned int mods = 0;
};

struct DesktopControl::Connection {
  explicit Connection(Display* d);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Window Root() const { return DefaultRootWindow(dpy); }
  Atom Intern(const char* name) const { return XInternAtom(dpy, name, False); }
  // Whether the window manager announces the EWMH hint.
  bool WindowManagerSupports(const char* hint);

  // The key of the layout in force that gives the keysym, with the fewest
  // modifiers; none when the layout lacks it.
  std::optional<KeyStroke> FindKey(KeySym keysym);
  // A spare key (one the layout leaves empty) given the keysym; the keys
  // bound stay so until the connection closes, so that a program that reads
  // the new layout late still reads the character. None when no key is free.
  std::optional<KeyStroke> BindSpareKey(KeySym keysym);
  // The key that sets a modifier bit (Mod5Mask: the level-three shift).
  KeyCode ModifierKey(unsigned int bit);
  // Presses the modifier keys, then the key with the modifiers it needs,
  // lets the key go, then the modifiers in the order they went down.
  void Press(KeyStroke stroke, const std::vector<KeyCode>& held);

  Display* dpy;
  std::vector<KeyCode> bound_keys;  // spare keys given a keysym, in order of use
  size_t next_spare = 0;
};

}  // namespace morventa
