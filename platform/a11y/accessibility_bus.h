// What other programs show to assistive technology, through the desktop's
// accessibility bus (AT-SPI2): the objects that take the focus or the front,
// the object at a point of the screen, and what an object says of itself
// (role, name, state, value, where it lies). The bus is found as every
// assistive technology finds it, through the session bus; with no bus
// nothing is heard and nothing is found. Everything runs on the program's
// thread: what arrives is handed on only when Service runs.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/descriptor_set.h"

namespace morventa {

// One object of another program, held while this lives.
class AccessibleObject {
 public:
  AccessibleObject() = default;
  ~AccessibleObject();
  AccessibleObject(AccessibleObject&& other) noexcept;
  AccessibleObject& operator=(AccessibleObject&& other) noexcept;
  AccessibleObject(const AccessibleObject&) = delete;
  AccessibleObject& operator=(const AccessibleObject&) = delete;

  explicit operator bool() const { return object_ != nullptr; }

 private:
  friend class AccessibilityBus;
  explicit AccessibleObject(void* object) : object_(object) {}
  void* object_ = nullptr;  // AtspiAccessible*, referenced
};

// The events scripts follow, by the numbers their scripts know them by.
constexpr int kForegroundEvent = 3;     // a window came to the front
constexpr int kFocusEvent = 0x8005;     // an object took the keyboard focus

// The role codes the scripts compare with.
constexpr int kNoRole = 0;
constexpr int kCustomRole = 8;  // a role the program names itself

struct ScreenArea {
  int left = 0, top = 0, width = 0, height = 0;
};

// What an object says of itself, each part absent when asking failed.
struct AccessibleReading {
  int role_code = kNoRole;
  std::string role_text;  // UTF-8, in the program's language
  std::optional<ScreenArea> area;
  std::optional<std::string> name;   // UTF-8
  std::optional<bool> checked;
  std::optional<bool> unavailable;
  std::optional<std::string> value;  // UTF-8
};

class AccessibilityBus {
 public:
  AccessibilityBus();
  ~AccessibilityBus();
  AccessibilityBus(const AccessibilityBus&) = delete;
  AccessibilityBus& operator=(const AccessibilityBus&) = delete;

  // Starts hearing focus and front-window events, turning the desktop's
  // accessibility on when it is off (programs then tell what they show).
  // False when there is no accessibility bus.
  using EventHandler = std::function<void(int event_code, AccessibleObject object)>;
  bool Listen(EventHandler handler);
  void StopListening();
  bool listening() const { return listening_; }

  // Readable while something waits on the bus; -1 before the first use.
  int descriptor() const;
  // Hands on what arrived, never waiting.
  void Service();

  // The deepest object at a point of the screen; none without a bus or
  // where no program shows anything it tells of.
  AccessibleObject ObjectAt(int x, int y);
  // None when the object is gone (its program ended or dropped it).
  std::optional<AccessibleReading> Read(const AccessibleObject& object);

 private:
  bool Connect();
  void WatchContext();

  bool tried_ = false;
  bool connected_ = false;
  bool listening_ = false;
  bool servicing_ = false;
  EventHandler handler_;
  struct Listeners;
  std::unique_ptr<Listeners> listeners_;
  DescriptorSet watch_;
  std::vector<int> watched_;
};

}  // namespace morventa
