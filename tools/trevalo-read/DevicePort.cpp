#include "DevicePort.h"

#ifndef _WIN32
#include "serial/posix/PosixSerialPort.h"
#endif

namespace trevalo::cli {

DevicePort::DevicePort(std::string device, std::string& received)
    : device_(std::move(device)), received_(received), port_(CreatePlatformSerialPort()) {}

bool DevicePort::Open(const std::string&) {
#ifdef _WIN32
  // The Windows backend opens any device path as it stands.
  return port_->Open(device_);
#else
  // The POSIX backend maps "//./COM<n>" through the settings file; the device is known here.
  return static_cast<PosixSerialPort&>(*port_).OpenDevice(device_);
#endif
}

bool DevicePort::Read(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got) {
  const bool ok = port_->Read(dest, n, got);
  if (ok) received_.append(reinterpret_cast<const char*>(dest), got);
  return ok;
}

}  // namespace trevalo::cli
