#include "support/ScopedHooks.h"

#include <utility>

#include "acquisition/SilenceWatch.h"
#include "core/AppPaths.h"
#include "serial/LinkState.h"

namespace trevalo::test {

ScopedHooks::ScopedHooks()
    : executableDirectory_(ExecutableDirectory()),
      serialPortFactory_(SetSerialPortFactory({})),
      deviceTree_(SystemDeviceTree()),
      silenceClock_(SetSilenceClock({})),
      frameReader_(SetFrameReader({})),
      linkStatusObserver_(SetLinkStatusObserver({})) {
  SystemDeviceTree() = DeviceTree{noDevices_.File("sys"), noDevices_.File("dev")};
}

ScopedHooks::~ScopedHooks() {
  SetLinkStatusObserver(std::move(linkStatusObserver_));
  SetFrameReader(std::move(frameReader_));
  SetSilenceClock(std::move(silenceClock_));
  SystemDeviceTree() = deviceTree_;
  SetSerialPortFactory(std::move(serialPortFactory_));
  SetExecutableDirectory(executableDirectory_);
}

}  // namespace trevalo::test
