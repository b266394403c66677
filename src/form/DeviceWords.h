#pragma once
// What a serial device is, in the user's words: shown after its path on the state line and in
// the device list.
#include <string>

#include "serial/DeviceList.h"

namespace trevalo {

// "FTDI FT232R USB UART, A50285BI" (an adapter's USB names and serial number, or "USB
// 0403:6001" without names, "USB" when nothing is known of it), "встроенный порт" for a UART,
// "псевдотерминал", "нет устройства" when nothing is there; on Windows the port's friendly
// name; "" for anything else.
std::string DeviceDescription(const DeviceFacts& facts);

// The description of the device at path.
std::string DescribeDevice(const std::string& path, const DeviceTree& tree = SystemDeviceTree());

}  // namespace trevalo
