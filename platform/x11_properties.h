// Reading properties of X windows, for the parts of platform/ that look at
// the desktop. Includes Xlib: only platform/ sources include this header.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace morventa {

// One property of a window as raw bytes (8-bit formats) or longs (32-bit).
struct XProperty {
  Atom type = None;
  int format = 0;
  std::vector<unsigned char> bytes;
  std::vector<long> longs;
};

// Opens the named display for looking at and acting on other programs'
// windows; nullptr when the name is empty or no server answers. A window can
// vanish between two requests (the user closes it while we read its title),
// and Xlib's default handler would end the program for that: from here on
// failed requests simply answer nothing.
Display* OpenDesktopDisplay(const std::string& name);

std::optional<XProperty> ReadXProperty(Display* dpy, Window w, Atom name, Atom wanted_type,
                                       long max_longs);

// A window's title in Windows-1252, cut to max_chars: the EWMH name, which
// is UTF-8, or else WM_NAME; empty when it has neither.
std::string XWindowTitle(Display* dpy, Window w, size_t max_chars);

}  // namespace morventa
