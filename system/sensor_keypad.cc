#include "system/sensor_keypad.h"

#include <utility>

namespace morventa {
namespace {

constexpr int kRows = 8;
constexpr int kKeysPerRow = 4;

}  // namespace

SensorKeypad::SensorKeypad(PortOpener open) : open_(std::move(open)) {}

bool SensorKeypad::Ready(const std::function<void()>& pause) {
  if (port_) return true;
  if (open_) port_ = open_();
  if (!port_) return false;
  // The status lines with only the first data line high: what a scan's
  // reading is compared with.
  port_->Write(PortRegister::kControl, 255);
  pause();
  port_->Write(PortRegister::kData, 1);
  pause();
  idle_status_ = port_->Read(PortRegister::kStatus);
  return true;
}

int SensorKeypad::Scan(const std::function<void()>& pause) {
  if (!port_) return 0;
  for (int row = 0; row < kRows; ++row) {
    port_->Write(PortRegister::kControl, 255);
    pause();
    // The row's data line low, every other one high.
    port_->Write(PortRegister::kData, static_cast<uint8_t>(255 - (128 >> row)));
    pause();
    const uint8_t changed = port_->Read(PortRegister::kStatus) ^ idle_status_;
    for (int column = 0; column < kKeysPerRow; ++column) {
      pressed_[static_cast<size_t>(row * kKeysPerRow + column)] = (changed & (0x80 >> column)) != 0;
    }
  }
  for (int key = 0; key < kKeys; ++key) {
    if (pressed_[static_cast<size_t>(key)]) return key + 1;
  }
  return 0;
}

}  // namespace morventa
