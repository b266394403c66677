/*
 * Turns a Windows port path "//./COM<n>" into a device path: the Ports entry COM<n> of the ini
 * file wins, else /dev/ttyS<n-1>. Anything else maps to "".
 */
#include "serial/posix/DeviceMapping.h"

#include <cstdint>

#include "core/AppPaths.h"
#include "serial/DevicePath.h"
#include "settings/IniFile.h"

namespace trevalo {

std::string MapDevicePath(const std::string& devicePath, const std::string& iniPath) {
  static const std::string kPrefix = "//./COM";
  if (devicePath.size() <= kPrefix.size() || devicePath.compare(0, kPrefix.size(), kPrefix) != 0) {
    return "";
  }
  const std::string digits = devicePath.substr(kPrefix.size());
  std::uint64_t number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return "";
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so the value stays within a signed 32-bit range and never
    // overflows however many digits follow.
    if (number > 0x7FFFFFFF) return "";
  }
  // COM0 is refused, which also keeps number - 1 below from wrapping.
  if (number == 0) return "";

  const std::string mapped =
      IniFile(iniPath).ReadString("Ports", "COM" + std::to_string(number), "");
  if (!mapped.empty()) return mapped;
  // "//./COM3" with no Ports entry gives "/dev/ttyS2".
  return "/dev/ttyS" + std::to_string(number - 1);
}

std::string MapDevicePath(const std::string& devicePath) {
  return MapDevicePath(devicePath, SettingsFilePath());
}

std::string DeviceForComPath(const std::string& comPath, const std::string& iniPath) {
  return MapDevicePath(comPath, iniPath);
}

}  // namespace trevalo
