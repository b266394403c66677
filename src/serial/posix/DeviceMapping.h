#pragma once
// Where "//./COM<n>" lives on Linux: the value of key COM<n> in section Ports of the settings
// file (read at each open, so a change takes effect at the next open), else /dev/ttyS<n-1>.
#include <string>

namespace trevalo {

// The device for a Windows port path, by the Ports section of the ini file at iniPath;
// "" when devicePath is not "//./COM" followed by a port number of 1 or more.
std::string MapDevicePath(const std::string& devicePath, const std::string& iniPath);

// The same, by the settings file beside the executable.
std::string MapDevicePath(const std::string& devicePath);

}  // namespace trevalo
