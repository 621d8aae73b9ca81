// The keypad of up to 32 switches wired to the parallel port, eight rows of
// four: each row is driven in turn on the data lines and its four switches
// read on the status lines, against the lines' state with no row driven.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "platform/parallel_port.h"

namespace morventa {

class SensorKeypad {
 public:
  static constexpr int kKeys = 32;
  // Opens the port; none when there is none to open.
  using PortOpener = std::function<std::unique_ptr<ParallelPort>()>;
  explicit SensorKeypad(PortOpener open);

  // Opens the port at the first call that finds it, and keeps it; false
  // while there is none. pause waits a millisecond for the lines to settle.
  bool Ready(const std::function<void()>& pause);
  // Scans every row (the port must be ready); the lowest-numbered key
  // pressed, 1 to 32, or 0 when none is.
  int Scan(const std::function<void()>& pause);

 private:
  PortOpener open_;
  std::unique_ptr<ParallelPort> port_;
  uint8_t idle_status_ = 0;
  std::array<bool, kKeys> pressed_{};
};

}  // namespace morventa
