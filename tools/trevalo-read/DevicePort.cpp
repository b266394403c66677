#include "DevicePort.h"

namespace trevalo::cli {

DevicePort::DevicePort(std::string device, std::string& received)
    : device_(std::move(device)), received_(received), port_(CreateDeviceSerialPort(device_)) {}

bool DevicePort::Open(const std::string& devicePath) {
  if (!port_->Open(devicePath)) return Fail(port_->LastError());
  ClearError();
  return true;
}

bool DevicePort::ClearCommError(std::uint32_t& errors, std::uint32_t& inQueue) {
  if (!Forward(port_->ClearCommError(errors, inQueue))) return false;
  errors |= pendingErrors_;
  pendingErrors_ = 0;
  return true;
}

std::optional<std::uint32_t> DevicePort::Waiting() {
  std::uint32_t errors = 0;
  std::uint32_t inQueue = 0;
  if (!port_->IsOpen() || !port_->ClearCommError(errors, inQueue)) return std::nullopt;
  pendingErrors_ |= errors;
  return inQueue;
}

bool DevicePort::Read(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got) {
  if (!port_->Read(dest, n, got)) return Fail(port_->LastError());
  received_.append(reinterpret_cast<const char*>(dest), got);
  return true;
}

bool DevicePort::ReadArrived(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got,
                             std::uint32_t waitMs, std::uint32_t& errors) {
  if (!port_->ReadArrived(dest, n, got, waitMs, errors)) return Fail(port_->LastError());
  errors |= pendingErrors_;
  pendingErrors_ = 0;
  received_.append(reinterpret_cast<const char*>(dest), got);
  return true;
}

}  // namespace trevalo::cli
