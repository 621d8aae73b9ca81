// What a script follows of other programs through the desktop's
// accessibility: the focus and front-window events, kept in a ring of 100
// until the script reads them, and the last object read, whose name, role,
// state, value and place the script asks for one at a time.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "base/console_link.h"
#include "platform/a11y/accessibility_bus.h"

namespace morventa {

struct AccessibilityEvent {
  int code = 0;  // kForegroundEvent or kFocusEvent
  AccessibleObject object;
};

// Events waiting for the script. Nothing guards against overflow, as scripts
// written for it expect: the hundredth unread event brings the write place
// back to the read place, and the ring reads as empty again.
class AccessibilityEventRing {
 public:
  static constexpr int kEntries = 100;
  void Push(int code, AccessibleObject object);
  // The oldest unread event; none when the ring is empty.
  std::optional<AccessibilityEvent> Take();

 private:
  std::array<AccessibilityEvent, kEntries> entries_;
  int write_ = 0;
  int read_ = 0;
};

// The texts of the last object read, Windows-1252.
struct AccessibleFields {
  std::string name;
  std::string role_text;
  std::string state_text;  // "indisponível", "marcado" or empty
  std::string value;
  int role_code = 0;
  ScreenArea area;  // kept until an object with a place is read
};

class Accessibility {
 public:
  explicit Accessibility(ConsoleLink& console);
  ~Accessibility();
  Accessibility(const Accessibility&) = delete;
  Accessibility& operator=(const Accessibility&) = delete;

  // Starts and stops following the focus and the window in front. Without
  // an accessibility bus nothing is followed, and nothing said.
  void Monitor();
  void Stop();
  // Reads the object of the next event; false when there was no event or
  // its object is gone.
  bool ReadNextEvent();
  // Reads the object at a point of the screen, when there is one.
  void ReadAt(int x, int y);
  const AccessibleFields& fields() const { return fields_; }

 private:
  // The bus is serviced at every wait of the console from its first use,
  // so that nothing piles up on it while the script waits.
  void Serve();
  bool Read(const AccessibleObject& object);

  ConsoleLink& console_;
  AccessibilityBus bus_;
  AccessibilityEventRing ring_;
  AccessibleFields fields_;
  int pump_hook_ = -1;
};

}  // namespace morventa
