#include "platform/a11y/accessibility_bus.h"

#include <atspi/atspi.h>
#include <dbus/dbus.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "base/scope_exit.h"
#include "platform/a11y/role_codes.h"
#include "platform/shared_library.h"

namespace morventa {
namespace {

// D-Bus's, GLib's and GObject's own functions are found through libatspi,
// which links them.
#define ATSPI_FUNCTIONS(X)                                                                         \
  X(atspi_accessible_clear_cache) X(atspi_accessible_get_child_at_index)                           \
  X(atspi_accessible_get_child_count) X(atspi_accessible_get_component_iface)                      \
  X(atspi_accessible_get_editable_text_iface) X(atspi_accessible_get_localized_role_name)          \
  X(atspi_accessible_get_name) X(atspi_accessible_get_role) X(atspi_accessible_get_state_set)      \
  X(atspi_accessible_get_text_iface) X(atspi_accessible_get_value_iface)                           \
  X(atspi_component_contains) X(atspi_component_get_accessible_at_point)                           \
  X(atspi_component_get_extents) X(atspi_event_get_type) X(atspi_event_listener_deregister)        \
  X(atspi_event_listener_new) X(atspi_event_listener_register) X(atspi_get_a11y_bus)               \
  X(atspi_get_desktop) X(atspi_init) X(atspi_rect_get_type) X(atspi_state_set_contains)            \
  X(atspi_text_get_character_count) X(atspi_text_get_text) X(atspi_value_get_current_value)        \
  X(atspi_value_get_text) X(dbus_bus_get_private) X(dbus_connection_close)                         \
  X(dbus_connection_send_with_reply_and_block) X(dbus_connection_set_exit_on_disconnect)           \
  X(dbus_connection_unref) X(dbus_error_free) X(dbus_error_init) X(dbus_message_append_args)       \
  X(dbus_message_iter_append_basic) X(dbus_message_iter_close_container)                           \
  X(dbus_message_iter_get_arg_type) X(dbus_message_iter_get_basic) X(dbus_message_iter_init)       \
  X(dbus_message_iter_init_append) X(dbus_message_iter_open_container)                             \
  X(dbus_message_iter_recurse) X(dbus_message_new_method_call) X(dbus_message_unref)               \
  X(g_boxed_free) X(g_error_free) X(g_free) X(g_main_context_acquire) X(g_main_context_default)    \
  X(g_main_context_iteration) X(g_main_context_prepare) X(g_main_context_query)                    \
  X(g_main_context_release) X(g_object_ref) X(g_object_unref) X(g_str_has_prefix)

// libatspi, and GLib and D-Bus with it, is loaded by the first script that
// watches or reads the desktop's objects, not by every script. Without it
// there is no bus, as when the desktop has none.
MORVENTA_LIBRARY_TABLE(AtspiLibrary, LoadAtspi, ATSPI_FUNCTIONS, MORVENTA_ATSPI_SONAME)

// Only once LoadAtspi said yes: every object and connection of the library
// comes after that.
const AtspiLibrary& Lib() { return *LoadAtspi(); }

// How long the session bus may take to start the accessibility bus.
constexpr int kBusStartMs = 5000;
// Objects nest a few levels deep; a program that answers with a cycle must
// not keep us looking for ever.
constexpr int kDeepestObject = 64;
// Rounds of dispatching per service, so that a flood of events cannot keep
// the console from its keys.
constexpr int kMostRounds = 64;

constexpr const char* kFocusEventName = "object:state-changed:focused";
constexpr const char* kActivateEventName = "window:activate";

// A reference of ours to a GObject of the library, given up with the owner.
template <typename T>
class Ref {
 public:
  explicit Ref(T* object = nullptr) : object_(object) {}
  ~Ref() {
    if (object_) Lib().g_object_unref(object_);
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  T* get() const { return object_; }
  T* release() { return std::exchange(object_, nullptr); }
  void reset(T* object) {
    if (object_) Lib().g_object_unref(object_);
    object_ = object;
  }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_;
};

// A string of the library's, freed when done.
std::optional<std::string> TakeString(gchar* text, GError* error) {
  if (error) {
    Lib().g_error_free(error);
    Lib().g_free(text);
    return std::nullopt;
  }
  std::string result = text ? text : "";
  Lib().g_free(text);
  return result;
}

// Asks the session bus for the accessibility bus's state, as every program
// of the desktop does before it tells anything, and turns it on when asked.
// False when there is no session bus or it knows no accessibility bus.
bool AccessibilityAnswers(bool turn_on) {
  DBusError error;
  Lib().dbus_error_init(&error);
  DBusConnection* bus = Lib().dbus_bus_get_private(DBUS_BUS_SESSION, &error);
  if (!bus) {
    Lib().dbus_error_free(&error);
    return false;
  }
  Lib().dbus_connection_set_exit_on_disconnect(bus, FALSE);
  const ScopeExit closed([bus] {
    Lib().dbus_connection_close(bus);
    Lib().dbus_connection_unref(bus);
  });
  const char* interface = "org.a11y.Status";
  const char* property = "IsEnabled";
  DBusMessage* get = Lib().dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus",
                                                        "org.freedesktop.DBus.Properties", "Get");
  if (!get) return false;
  Lib().dbus_message_append_args(get, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                                 DBUS_TYPE_INVALID);
  DBusMessage* reply =
      Lib().dbus_connection_send_with_reply_and_block(bus, get, kBusStartMs, &error);
  Lib().dbus_message_unref(get);
  if (!reply) {
    Lib().dbus_error_free(&error);
    return false;
  }
  dbus_bool_t enabled = FALSE;
  DBusMessageIter iter, variant;
  if (Lib().dbus_message_iter_init(reply, &iter) &&
      Lib().dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
    Lib().dbus_message_iter_recurse(&iter, &variant);
    if (Lib().dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_BOOLEAN) {
      Lib().dbus_message_iter_get_basic(&variant, &enabled);
    }
  }
  Lib().dbus_message_unref(reply);
  if (enabled || !turn_on) return true;

  DBusMessage* set = Lib().dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus",
                                                        "org.freedesktop.DBus.Properties", "Set");
  if (!set) return true;
  Lib().dbus_message_iter_init_append(set, &iter);
  Lib().dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &interface);
  Lib().dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &property);
  const dbus_bool_t on = TRUE;
  Lib().dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, DBUS_TYPE_BOOLEAN_AS_STRING,
                                         &variant);
  Lib().dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &on);
  Lib().dbus_message_iter_close_container(&iter, &variant);
  reply = Lib().dbus_connection_send_with_reply_and_block(bus, set, kBusStartMs, &error);
  Lib().dbus_message_unref(set);
  // Refused: the programs already running may still tell what they show.
  if (reply) Lib().dbus_message_unref(reply);
  Lib().dbus_error_free(&error);
  return true;
}

bool HasState(AtspiStateSet* states, AtspiStateType state) {
  return Lib().atspi_state_set_contains(states, state);
}

// A number as a script writes one: no decimals when it has none.
std::string NumberText(double value) {
  char text[32];
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    std::snprintf(text, sizeof text, "%.0f", value);
  } else {
    std::snprintf(text, sizeof text, "%.6g", value);
  }
  return text;
}

// The value of a slider, a spin button, a progress bar: its own text when
// the program gives one, else the number.
std::optional<std::string> ValueText(AtspiAccessible* object, AtspiStateSet* states) {
  if (Ref<AtspiValue> value{Lib().atspi_accessible_get_value_iface(object)}) {
    GError* error = nullptr;
    std::optional<std::string> text =
        TakeString(Lib().atspi_value_get_text(value.get(), &error), error);
    if (text && !text->empty()) return text;
    error = nullptr;
    const double number = Lib().atspi_value_get_current_value(value.get(), &error);
    if (error) {
      Lib().g_error_free(error);
      return std::nullopt;
    }
    return NumberText(number);
  }
  // What an edit field holds is its value.
  Ref<AtspiEditableText> editable{Lib().atspi_accessible_get_editable_text_iface(object)};
  if (!editable && !HasState(states, ATSPI_STATE_EDITABLE)) return std::nullopt;
  Ref<AtspiText> text{Lib().atspi_accessible_get_text_iface(object)};
  if (!text) return std::nullopt;
  GError* error = nullptr;
  const gint count = Lib().atspi_text_get_character_count(text.get(), &error);
  if (error) {
    Lib().g_error_free(error);
    return std::nullopt;
  }
  return TakeString(Lib().atspi_text_get_text(text.get(), 0, count, &error), error);
}

}  // namespace

AccessibleObject::~AccessibleObject() {
  if (object_) Lib().g_object_unref(object_);
}

AccessibleObject::AccessibleObject(AccessibleObject&& other) noexcept
    : object_(std::exchange(other.object_, nullptr)) {}

AccessibleObject& AccessibleObject::operator=(AccessibleObject&& other) noexcept {
  if (this != &other) {
    if (object_) Lib().g_object_unref(object_);
    object_ = std::exchange(other.object_, nullptr);
  }
  return *this;
}

struct AccessibilityBus::Listeners {
  Ref<AtspiEventListener> listener;
  // The object that has the focus, as the last focus event told.
  AccessibleObject focused;
};

AccessibilityBus::AccessibilityBus() = default;

AccessibilityBus::~AccessibilityBus() { StopListening(); }

bool AccessibilityBus::Connect() {
  if (tried_) return connected_;
  tried_ = true;
  if (!LoadAtspi()) return false;
  // Asked first ourselves: the library would warn on standard error, over
  // the console in a terminal, about a bus that is not there.
  if (!AccessibilityAnswers(false)) return false;
  // Already started (1) is as good as started, once there is a bus.
  const int status = Lib().atspi_init();
  connected_ = (status == 0 || status == 1) && Lib().atspi_get_a11y_bus() != nullptr;
  if (connected_) WatchContext();
  return connected_;
}

bool AccessibilityBus::Listen(EventHandler handler) {
  if (listening_) {
    handler_ = std::move(handler);
    return true;
  }
  // Programs tell what they show only while accessibility is on. A bus
  // that was not there at an earlier MSAA may be there now.
  if (!LoadAtspi() || !AccessibilityAnswers(true)) return false;
  if (!connected_) tried_ = false;
  if (!Connect()) return false;
  handler_ = std::move(handler);
  auto on_event = +[](AtspiEvent* event, void* data) {
    auto* self = static_cast<AccessibilityBus*>(data);
    const ScopeExit freed([event] { Lib().g_boxed_free(Lib().atspi_event_get_type(), event); });
    if (!event->source || !self->listening_) return;
    int code = 0;
    AccessibleObject& focused = self->listeners_->focused;
    if (Lib().g_str_has_prefix(event->type, kFocusEventName)) {
      // The focus going away is no event of ours.
      if (event->detail1 == 0) {
        if (focused.object_ == event->source) focused = AccessibleObject();
        return;
      }
      // GTK tells a focus change twice; the focus cannot come again to
      // where it is, and a script would speak the same field twice.
      if (focused.object_ == event->source) return;
      // In brackets: GLib also defines g_object_ref as a macro.
      focused = AccessibleObject((Lib().g_object_ref)(event->source));
      code = kFocusEvent;
    } else if (Lib().g_str_has_prefix(event->type, kActivateEventName)) {
      focused = AccessibleObject();
      code = kForegroundEvent;
    } else {
      return;
    }
    if (!self->handler_) return;
    self->handler_(code, AccessibleObject((Lib().g_object_ref)(event->source)));
  };
  // In place before the first event can come, which may be while the
  // listener is registered.
  listening_ = true;
  listeners_ = std::make_unique<Listeners>();
  listeners_->listener.reset(Lib().atspi_event_listener_new(on_event, this, nullptr));
  for (const char* name : {kFocusEventName, kActivateEventName}) {
    GError* error = nullptr;
    if (!Lib().atspi_event_listener_register(listeners_->listener.get(), name, &error)) {
      if (error) Lib().g_error_free(error);
      Lib().atspi_event_listener_deregister(listeners_->listener.get(), kFocusEventName, nullptr);
      listeners_.reset();
      listening_ = false;
      return false;
    }
  }
  WatchContext();
  return true;
}

void AccessibilityBus::StopListening() {
  if (!listening_) return;
  listening_ = false;
  for (const char* name : {kFocusEventName, kActivateEventName}) {
    Lib().atspi_event_listener_deregister(listeners_->listener.get(), name, nullptr);
  }
  listeners_.reset();
  handler_ = nullptr;
}

int AccessibilityBus::descriptor() const { return connected_ ? watch_.descriptor() : -1; }

void AccessibilityBus::Service() {
  if (!connected_ || servicing_) return;
  GMainContext* context = Lib().g_main_context_default();
  // Another thread runs the loop: it hands events on itself.
  if (!Lib().g_main_context_acquire(context)) return;
  servicing_ = true;
  const ScopeExit released([&] {
    servicing_ = false;
    Lib().g_main_context_release(context);
  });
  for (int round = 0; round < kMostRounds; ++round) {
    if (!Lib().g_main_context_iteration(context, FALSE)) break;
  }
  WatchContext();
}

void AccessibilityBus::WatchContext() {
  // The descriptors the loop would wait on, which the console's wait
  // watches in its place.
  GMainContext* context = Lib().g_main_context_default();
  if (!Lib().g_main_context_acquire(context)) return;
  const ScopeExit released([&] { Lib().g_main_context_release(context); });
  gint priority = 0;
  Lib().g_main_context_prepare(context, &priority);
  std::vector<GPollFD> fds(8);
  gint timeout = 0;
  gint count = Lib().g_main_context_query(context, priority, &timeout, fds.data(),
                                          static_cast<gint>(fds.size()));
  if (count > static_cast<gint>(fds.size())) {
    fds.resize(static_cast<size_t>(count));
    count = Lib().g_main_context_query(context, priority, &timeout, fds.data(), count);
  }
  // Nothing is dispatched here: what is ready waits for the next Service,
  // whose own prepare starts afresh.
  std::vector<int> now;
  for (gint i = 0; i < count; ++i) now.push_back(fds[static_cast<size_t>(i)].fd);
  for (int fd : watched_) {
    if (std::find(now.begin(), now.end(), fd) == now.end()) watch_.Remove(fd);
  }
  // Added again even when watched: the number may name another file since.
  for (int fd : now) watch_.Add(fd);
  watched_ = std::move(now);
}

AccessibleObject AccessibilityBus::ObjectAt(int x, int y) {
  if (!Connect()) return {};
  Ref<AtspiAccessible> desktop{Lib().atspi_get_desktop(0)};
  if (!desktop) return {};
  // The program's window under the point, the active one when windows
  // overlap there.
  Ref<AtspiAccessible> found;
  bool found_active = false;
  const gint programs = Lib().atspi_accessible_get_child_count(desktop.get(), nullptr);
  for (gint p = 0; p < programs && !found_active; ++p) {
    Ref<AtspiAccessible> program{
        Lib().atspi_accessible_get_child_at_index(desktop.get(), p, nullptr)};
    if (!program) continue;
    const gint windows = Lib().atspi_accessible_get_child_count(program.get(), nullptr);
    for (gint w = 0; w < windows && !found_active; ++w) {
      Ref<AtspiAccessible> window{
          Lib().atspi_accessible_get_child_at_index(program.get(), w, nullptr)};
      if (!window) continue;
      Ref<AtspiStateSet> states{Lib().atspi_accessible_get_state_set(window.get())};
      if (!states || !HasState(states.get(), ATSPI_STATE_SHOWING)) continue;
      Ref<AtspiComponent> component{Lib().atspi_accessible_get_component_iface(window.get())};
      if (!component || !Lib().atspi_component_contains(component.get(), x, y,
                                                        ATSPI_COORD_TYPE_SCREEN, nullptr)) {
        continue;
      }
      if (found && !HasState(states.get(), ATSPI_STATE_ACTIVE)) continue;
      found_active = HasState(states.get(), ATSPI_STATE_ACTIVE);
      found.reset(window.release());
    }
  }
  if (!found) return {};
  AtspiAccessible* current = found.release();
  for (int depth = 0; depth < kDeepestObject; ++depth) {
    Ref<AtspiComponent> component{Lib().atspi_accessible_get_component_iface(current)};
    if (!component) break;
    AtspiAccessible* inner = Lib().atspi_component_get_accessible_at_point(
        component.get(), x, y, ATSPI_COORD_TYPE_SCREEN, nullptr);
    if (!inner) break;
    if (inner == current) {
      Lib().g_object_unref(inner);
      break;
    }
    Lib().g_object_unref(current);
    current = inner;
  }
  return AccessibleObject(current);
}

std::optional<AccessibleReading> AccessibilityBus::Read(const AccessibleObject& held) {
  if (!held || !connected_) return std::nullopt;
  auto* object = static_cast<AtspiAccessible*>(held.object_);
  // What the library kept of the object may be old: its program tells it
  // only what listeners asked for.
  Lib().atspi_accessible_clear_cache(object);
  GError* error = nullptr;
  const AtspiRole role = Lib().atspi_accessible_get_role(object, &error);
  if (error) {
    Lib().g_error_free(error);
    return std::nullopt;
  }
  AccessibleReading reading;
  reading.role_code = RoleCodeOf(role);
  if (reading.role_code == kNoRole) return reading;
  if (role != ATSPI_ROLE_EXTENDED) {
    error = nullptr;
    reading.role_text =
        TakeString(Lib().atspi_accessible_get_localized_role_name(object, &error), error)
            .value_or("");
  }
  if (Ref<AtspiComponent> component{Lib().atspi_accessible_get_component_iface(object)}) {
    error = nullptr;
    AtspiRect* rect =
        Lib().atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, &error);
    if (error) {
      Lib().g_error_free(error);
    } else if (rect) {
      reading.area = ScreenArea{rect->x, rect->y, rect->width, rect->height};
    }
    if (rect) Lib().g_boxed_free(Lib().atspi_rect_get_type(), rect);
  }
  error = nullptr;
  reading.name = TakeString(Lib().atspi_accessible_get_name(object, &error), error);
  Ref<AtspiStateSet> states{Lib().atspi_accessible_get_state_set(object)};
  if (states && !HasState(states.get(), ATSPI_STATE_DEFUNCT)) {
    reading.checked = HasState(states.get(), ATSPI_STATE_CHECKED);
    reading.unavailable = !HasState(states.get(), ATSPI_STATE_ENABLED) ||
                          !HasState(states.get(), ATSPI_STATE_SENSITIVE);
  }
  reading.value = ValueText(object, states.get());
  return reading;
}

}  // namespace morventa
