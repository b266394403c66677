#include <memory>
#include <string>

#include "serial/DevicePath.h"
#include "serial/win32/Win32SerialPort.h"

namespace trevalo {
namespace {

// Windows opens any device path as it stands; this one is fixed at creation.
class DeviceSerialPort : public Win32SerialPort {
 public:
  explicit DeviceSerialPort(std::string device) : device_(std::move(device)) {}
  bool Open(const std::string&) override { return Win32SerialPort::Open(device_); }

 private:
  std::string device_;
};

}  // namespace

std::string DeviceForComPath(const std::string& comPath, const std::string&) {
  return comPath;
}

std::unique_ptr<SerialPort> CreateDeviceSerialPort(const std::string& device) {
  return std::make_unique<DeviceSerialPort>(device);
}

}  // namespace trevalo
