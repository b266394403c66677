#pragma once
// The device list's pick: which device a port leads to.
#include <string>

namespace trevalo {

// What picking path for port serialNum means: on Linux, COM<n>=<path> in section Ports of the
// settings file (raises EIniFileException when it cannot be written); on Windows nothing to
// write. Returns the port number to open: serialNum on Linux, the picked COM number on Windows.
int MapPortToDevice(int serialNum, const std::string& path);

}  // namespace trevalo
