#pragma once
// Which device a COM port path ("//./COM<n>") leads to on this system, for callers outside the
// link that must name it: on Linux the Ports mapping of the given settings file, else
// /dev/ttyS<n-1> ("" for a path that is no COM port); on Windows the path itself.
#include <string>

namespace trevalo {

std::string DeviceForComPath(const std::string& comPath, const std::string& iniPath);

}  // namespace trevalo
