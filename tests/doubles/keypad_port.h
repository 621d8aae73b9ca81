// A stand-in for the parallel port with the keypad wired to it: 32 switches
// in eight rows of four. Row r hangs on data line 7 - r and is driven by
// writing 0 there; each of the four columns comes back on a status line
// (bits 7 to 4), which a pressed switch on a driven row turns over from its
// idle level, as the hardware's pull-ups and the inverted busy line do.
#pragma once

#include <memory>
#include <set>

#include "platform/parallel_port.h"

namespace morventa::testing {

class KeypadPort : public ParallelPort {
 public:
  // The status lines with nothing pressed; the low three are not wired.
  static constexpr uint8_t kIdleStatus = 0x7F;

  // pressed: the keys held down (1 to 32), which the test may change.
  explicit KeypadPort(std::shared_ptr<const std::set<int>> pressed) : pressed_(std::move(pressed)) {}

  uint8_t Read(PortRegister reg) override;
  void Write(PortRegister reg, uint8_t value) override;

 private:
  std::shared_ptr<const std::set<int>> pressed_;
  uint8_t data_ = 0xFF;
  uint8_t control_ = 0;
};

}  // namespace morventa::testing
