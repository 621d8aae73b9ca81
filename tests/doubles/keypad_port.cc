#include "tests/doubles/keypad_port.h"

namespace morventa::testing {

uint8_t KeypadPort::Read(PortRegister reg) {
  switch (reg) {
    case PortRegister::kData:
      return data_;
    case PortRegister::kControl:
      return control_;
    case PortRegister::kStatus:
      break;
  }
  uint8_t columns = 0;
  for (const int key : *pressed_) {
    const int row = (key - 1) / 4;
    const int column = (key - 1) % 4;
    const bool driven = (data_ & (1 << (7 - row))) == 0;
    if (driven) columns |= static_cast<uint8_t>(0x80 >> column);
  }
  return kIdleStatus ^ columns;
}

void KeypadPort::Write(PortRegister reg, uint8_t value) {
  if (reg == PortRegister::kData) data_ = value;
  if (reg == PortRegister::kControl) control_ = value;
}

}  // namespace morventa::testing
