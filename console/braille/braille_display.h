// The console on a refreshable Braille display: the row being written, or
// the cursor's row, in Portuguese Braille from the first cell, and the
// display's keys as console keys. A display that is missing, refuses us or
// goes away leaves the console exactly as it was, silently; when the server
// comes back the next rows find it again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/braille/braille_link.h"

namespace morventa {

// What a key of the display types: one byte, or a function or cursor key's
// extended code.
struct DisplayKeyBytes {
  bool extended = false;
  uint8_t code = 0;
  bool operator==(const DisplayKeyBytes&) const = default;
};

// The console key a display key stands for; nothing for a key that types
// nothing here.
std::optional<DisplayKeyBytes> DisplayKeyToConsole(const BrailleKeyPress& key);

class BrailleDisplay {
 public:
  using Connector = std::function<std::unique_ptr<BrailleLink>(const BrailleSeat&)>;
  // clock_ms gives a monotonic time, for spacing attempts to reconnect.
  BrailleDisplay(Connector connect, std::function<int64_t()> clock_ms);

  // Takes the display for the seat, once, when the console is created.
  void Open(const BrailleSeat& seat);
  bool active() const { return link_ != nullptr; }
  // Whether rows are worth translating: a display is there, or was and may
  // come back.
  bool wanted() const { return link_ != nullptr || was_open_; }
  int cell_count() const { return link_ ? link_->cell_count() : 0; }
  // The descriptor to wake the console's wait with; -1 while inactive.
  int descriptor() const { return link_ ? link_->descriptor() : -1; }

  // Shows an 80-character row. Cells already on the display are not sent
  // again. After the server went away, an attempt to reach it again is made
  // here, at most one a second.
  void ShowRow(std::string_view ansi_row);

  // The display's keys that waited, as console keys, while `room` says how
  // many bytes the console can take (keys that do not fit stay with the
  // server for later). put receives each key.
  void TakeKeys(const std::function<size_t()>& room,
                const std::function<void(const DisplayKeyBytes&)>& put);

 private:
  void Lost();

  Connector connect_;
  std::function<int64_t()> clock_ms_;
  BrailleSeat seat_;
  std::unique_ptr<BrailleLink> link_;
  bool was_open_ = false;  // a display was reached once: try again when it goes
  int64_t last_attempt_ms_ = 0;
  std::vector<uint8_t> shown_;
};

}  // namespace morventa
