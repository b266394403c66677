// On Windows the window's WM_DEVICECHANGE tells of an arrival; the watch holds nothing.
#include "serial/DeviceWatch.h"

namespace trevalo {

DeviceWatch::DeviceWatch() = default;
DeviceWatch::~DeviceWatch() = default;
void DeviceWatch::WatchPath(const std::string&) {}
void DeviceWatch::AddWatches() {}
bool DeviceWatch::Drain() {
  return false;
}

}  // namespace trevalo
