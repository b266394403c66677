#include "DevicePort.h"

namespace trevalo::cli {

DevicePort::DevicePort(std::string device, std::string& received)
    : device_(std::move(device)), received_(received), port_(CreateDeviceSerialPort(device_)) {}

bool DevicePort::Open(const std::string& devicePath) {
  return port_->Open(devicePath);
}

bool DevicePort::Read(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got) {
  const bool ok = port_->Read(dest, n, got);
  if (ok) received_.append(reinterpret_cast<const char*>(dest), got);
  return ok;
}

}  // namespace trevalo::cli
