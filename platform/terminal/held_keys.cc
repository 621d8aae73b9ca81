#include "platform/terminal/held_keys.h"

namespace morventa {

bool HeldKeys::DeliverTo(ConsoleEvents& sink) {
  bool delivered = false;
  while (!events_.empty()) {
    const Event e = events_.front();
    // Two bytes: room for a function key's pair; a key never goes in half.
    const bool is_key = e.kind == Kind::kChar || e.kind == Kind::kKey || e.kind == Kind::kAltKey ||
                        e.kind == Kind::kMouse || e.kind == Kind::kWheel;
    if (is_key && sink.RoomForKeys() < 2) break;
    events_.pop_front();
    delivered = true;
    switch (e.kind) {
      case Kind::kChar: sink.CharTyped(e.byte, e.mods); break;
      case Kind::kKey: sink.KeyDown(e.key, e.mods); break;
      case Kind::kAltKey: sink.AltKeyDown(static_cast<char>(e.byte), e.mods); break;
      case Kind::kMouse: sink.MouseDown(static_cast<MouseButton>(e.number)); break;
      case Kind::kWheel: sink.MouseWheel(e.number); break;
      case Kind::kFocus: sink.FocusChanged(e.byte != 0, e.number != 0); break;
      case Kind::kClose: sink.CloseRequested(); break;
      case Kind::kRepaint: sink.RepaintRequested(); break;
    }
  }
  return delivered;
}

}  // namespace morventa
