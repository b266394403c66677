// On Windows the window's WM_DEVICECHANGE tells of an arrival; the watch holds nothing, and
// is drained only when that message came: a device may have come.
#include "serial/DeviceWatch.h"

namespace trevalo {

DeviceWatch::DeviceWatch() = default;
DeviceWatch::~DeviceWatch() = default;
void DeviceWatch::WatchPath(const std::string&) {}
void DeviceWatch::AddWatches() {}
bool DeviceWatch::Drain() {
  return true;
}

}  // namespace trevalo
