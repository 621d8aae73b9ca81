// The PC's parallel port, register by register, as a keypad wired to it is
// scanned: the data lines driven, the status lines read, the control lines
// set. On Linux through the port's device (ppdev), claimed for the run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace morventa {

enum class PortRegister { kData, kStatus, kControl };

class ParallelPort {
 public:
  virtual ~ParallelPort() = default;
  virtual uint8_t Read(PortRegister reg) = 0;
  virtual void Write(PortRegister reg, uint8_t value) = 0;
};

// The first parallel port's device.
inline const std::string kParallelPortDevice = "/dev/parport0";

// The port of a device, claimed; none when the device is missing, may not
// be opened by us, or another driver holds the port.
std::unique_ptr<ParallelPort> OpenParallelPort(const std::string& device);

}  // namespace morventa
