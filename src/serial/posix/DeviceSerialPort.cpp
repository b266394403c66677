#include <memory>
#include <string>

#include "serial/posix/PosixSerialPort.h"

namespace trevalo {
namespace {

// The device itself instead of the Ports mapping of a COM number.
class DeviceSerialPort : public PosixSerialPort {
 public:
  explicit DeviceSerialPort(std::string device) : device_(std::move(device)) {}
  bool Open(const std::string&) override { return OpenDevice(device_); }

 private:
  std::string device_;
};

}  // namespace

std::unique_ptr<SerialPort> CreateDeviceSerialPort(const std::string& device) {
  return std::make_unique<DeviceSerialPort>(device);
}

}  // namespace trevalo
