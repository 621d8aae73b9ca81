// Keys decoded from a read but not yet taken by the console: a paste or a
// piped line is longer than the console's key queue, and what does not fit
// now waits here, in order, until the program has read its way to it.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/front_end.h"

namespace morventa {

class HeldKeys : public ConsoleEvents {
 public:
  bool empty() const { return events_.empty(); }
  // Hands over, in order, what the sink has room for; reports whether any
  // event went over.
  bool DeliverTo(ConsoleEvents& sink);

  void CharTyped(uint8_t ch, Modifiers mods) override { Hold({Kind::kChar, ch, {}, 0, mods}); }
  void KeyDown(SpecialKey key, Modifiers mods) override { Hold({Kind::kKey, 0, key, 0, mods}); }
  void AltKeyDown(char key, Modifiers mods) override {
    Hold({Kind::kAltKey, static_cast<uint8_t>(key), {}, 0, mods});
  }
  void MouseDown(MouseButton button) override { Hold({Kind::kMouse, 0, {}, static_cast<int>(button), {}}); }
  void MouseWheel(int steps) override { Hold({Kind::kWheel, 0, {}, steps, {}}); }
  void FocusChanged(bool focused, bool button_held) override {
    Hold({Kind::kFocus, static_cast<uint8_t>(focused), {}, button_held ? 1 : 0, {}});
  }
  void CloseRequested() override { Hold({Kind::kClose, 0, {}, 0, {}}); }
  void RepaintRequested() override { Hold({Kind::kRepaint, 0, {}, 0, {}}); }

 private:
  enum class Kind { kChar, kKey, kAltKey, kMouse, kWheel, kFocus, kClose, kRepaint };
  struct Event {
    Kind kind;
    uint8_t byte;
    SpecialKey key;
    int number;
    Modifiers mods;
  };
  void Hold(Event event) { events_.push_back(event); }

  std::deque<Event> events_;
};

}  // namespace morventa
