#include "system/accessibility.h"

#include <utility>

#include "base/text_encoding.h"
#include "base/text_rules.h"

namespace morventa {
namespace {

// The longest role text a script gets.
constexpr size_t kRoleTextChars = 199;

}  // namespace

void AccessibilityEventRing::Push(int code, AccessibleObject object) {
  entries_[static_cast<size_t>(write_)] = {code, std::move(object)};
  write_ = (write_ + 1) % kEntries;
}

std::optional<AccessibilityEvent> AccessibilityEventRing::Take() {
  if (read_ == write_) return std::nullopt;
  AccessibilityEvent event = std::move(entries_[static_cast<size_t>(read_)]);
  read_ = (read_ + 1) % kEntries;
  return event;
}

Accessibility::Accessibility(ConsoleLink& console) : console_(console) {}

Accessibility::~Accessibility() {
  if (pump_hook_ >= 0) console_.RemovePumpHook(pump_hook_);
}

void Accessibility::Serve() {
  if (pump_hook_ >= 0 || bus_.descriptor() < 0) return;
  pump_hook_ = console_.AddPumpHook([this] { bus_.Service(); });
  console_.WatchForHook(pump_hook_, bus_.descriptor());
}

void Accessibility::Monitor() {
  bus_.Listen([this](int code, AccessibleObject object) { ring_.Push(code, std::move(object)); });
  Serve();
}

void Accessibility::Stop() { bus_.StopListening(); }

bool Accessibility::ReadNextEvent() {
  std::optional<AccessibilityEvent> event = ring_.Take();
  if (!event) return false;
  return Read(event->object);
}

void Accessibility::ReadAt(int x, int y) {
  const AccessibleObject object = bus_.ObjectAt(x, y);
  Serve();
  Read(object);
}

bool Accessibility::Read(const AccessibleObject& object) {
  const std::optional<AccessibleReading> reading = bus_.Read(object);
  if (!reading) return false;
  fields_.name.clear();
  fields_.role_text.clear();
  fields_.state_text.clear();
  fields_.value.clear();
  fields_.role_code = reading->role_code;
  if (reading->role_code == kNoRole) return true;
  fields_.role_text = Utf8ToAnsi(reading->role_text).substr(0, kRoleTextChars);
  if (reading->area) fields_.area = *reading->area;
  if (reading->name) fields_.name = Utf8ToAnsi(*reading->name);
  // Unavailable wins: a greyed-out box is no use, ticked or not.
  if (reading->unavailable.value_or(false)) {
    fields_.state_text = Ansi("indisponível");
  } else if (reading->checked.value_or(false)) {
    fields_.state_text = "marcado";
  }
  if (reading->value) fields_.value = Utf8ToAnsi(*reading->value);
  // A whole document's text is more than a variable holds.
  if (fields_.value.size() > kMaxTextBytes) fields_.value.resize(kMaxTextBytes);
  return true;
}

}  // namespace morventa
