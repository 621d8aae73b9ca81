#include "platform/parallel_port.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include "base/file_descriptor.h"

namespace morventa {
namespace {

// The control lines a program may set: strobe, auto feed, init and select.
// The register's direction bit is not among them: the keypad is scanned by
// driving the data lines, which must stay outputs.
constexpr uint8_t kControlLines = PARPORT_CONTROL_STROBE | PARPORT_CONTROL_AUTOFD |
                                  PARPORT_CONTROL_INIT | PARPORT_CONTROL_SELECT;

class DevicePort : public ParallelPort {
 public:
  explicit DevicePort(FileDescriptor fd) : fd_(std::move(fd)) {}
  ~DevicePort() override { ioctl(fd_.get(), PPRELEASE); }

  uint8_t Read(PortRegister reg) override {
    unsigned char value = 0;
    ioctl(fd_.get(), reg == PortRegister::kData ? PPRDATA : reg == PortRegister::kStatus ? PPRSTATUS : PPRCONTROL,
          &value);
    return value;
  }

  void Write(PortRegister reg, uint8_t value) override {
    unsigned char byte = value;
    switch (reg) {
      case PortRegister::kData:
        ioctl(fd_.get(), PPWDATA, &byte);
        break;
      case PortRegister::kControl:
        byte &= kControlLines;
        ioctl(fd_.get(), PPWCONTROL, &byte);
        break;
      case PortRegister::kStatus:
        break;  // the status lines are inputs
    }
  }

 private:
  FileDescriptor fd_;
};

}  // namespace

std::unique_ptr<ParallelPort> OpenParallelPort(const std::string& device) {
  FileDescriptor fd(open(device.c_str(), O_RDWR | O_CLOEXEC));
  if (!fd.ok()) return nullptr;
  if (ioctl(fd.get(), PPCLAIM) != 0) return nullptr;
  int forward = 0;
  ioctl(fd.get(), PPDATADIR, &forward);
  return std::make_unique<DevicePort>(std::move(fd));
}

}  // namespace morventa
