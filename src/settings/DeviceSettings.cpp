#include "settings/DeviceSettings.h"

namespace trevalo {

std::int32_t ModelIndex = 0;
DeviceSettingsRecord DeviceSettings;

void ResetDeviceSettings() {
  ModelIndex = 0;
  DeviceSettings = DeviceSettingsRecord{};
}

}  // namespace trevalo
