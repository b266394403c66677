#include "settings/DeviceSettings.h"

namespace trevalo {

std::int32_t ModelIndex = 0;
DeviceSettingsRecord DeviceSettings;

void ResetDeviceSettings() {
  ModelIndex = 0;
  DeviceSettings = DeviceSettingsRecord{};
}

const char* ModelName(std::int32_t model) {
  static const char* const kNames[kModelCount] = {
      "Mettler Toledo Tiger 15", "Mettler Toledo Wildcat", "Mettler Toledo Kingbird",
      "ICS NT",                  "Mettler Toledo Tiger E", "ICS AW"};
  return model >= 0 && model < kModelCount ? kNames[model] : "";
}

}  // namespace trevalo
