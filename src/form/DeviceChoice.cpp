#include "form/DeviceChoice.h"

#include "core/AppPaths.h"
#include "settings/IniFile.h"

namespace trevalo {

int MapPortToDevice(int serialNum, const std::string& path) {
#ifdef _WIN32
  (void)serialNum;
  int n = 0;
  for (std::size_t i = 3; i < path.size() && path[i] >= '0' && path[i] <= '9'; ++i) {
    n = n * 10 + (path[i] - '0');
  }
  return n;
#else
  IniFile(SettingsFilePath()).WriteString("Ports", "COM" + std::to_string(serialNum), path);
  return serialNum;
#endif
}

}  // namespace trevalo
