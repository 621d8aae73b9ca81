#include "platform/x11_properties.h"

#include <X11/Xatom.h>

#include <string_view>

#include "base/text_encoding.h"

namespace morventa {

namespace {

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

Display* OpenDesktopDisplay(const std::string& name) {
  Display* dpy = name.empty() ? nullptr : XOpenDisplay(name.c_str());
  if (dpy) XSetErrorHandler(IgnoreXError);
  return dpy;
}

std::optional<XProperty> ReadXProperty(Display* dpy, Window w, Atom name, Atom wanted_type,
                                       long max_longs) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, w, name, 0, max_longs, False, wanted_type, &type, &format, &count,
                         &after, &data) != Success) {
    return std::nullopt;
  }
  if (type == None || !data) {
    if (data) XFree(data);
    return std::nullopt;
  }
  XProperty p;
  p.type = type;
  p.format = format;
  if (format == 8) {
    p.bytes.assign(data, data + count);
  } else if (format == 32) {
    // Xlib hands 32-bit items over as longs.
    const long* items = reinterpret_cast<const long*>(data);
    p.longs.assign(items, items + count);
  }
  XFree(data);
  return p;
}

std::string XWindowTitle(Display* dpy, Window w, size_t max_chars) {
  const Atom utf8_string = XInternAtom(dpy, "UTF8_STRING", False);
  std::string title;
  // The EWMH name is UTF-8; older clients only set WM_NAME, mostly Latin-1.
  if (auto p = ReadXProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), utf8_string, 1024);
      p && p->format == 8) {
    title = Utf8ToAnsi(std::string_view(reinterpret_cast<const char*>(p->bytes.data()), p->bytes.size()));
  } else if (auto q = ReadXProperty(dpy, w, XA_WM_NAME, AnyPropertyType, 1024); q && q->format == 8) {
    const std::string_view raw(reinterpret_cast<const char*>(q->bytes.data()), q->bytes.size());
    // Latin-1 and Windows-1252 share every printable byte.
    title = q->type == utf8_string ? Utf8ToAnsi(raw) : std::string(raw);
  }
  if (title.size() > max_chars) title.resize(max_chars);
  return title;
}

}  // namespace morventa
