#include "support/ScopedHooks.h"

#include "core/AppPaths.h"

namespace trevalo::test {

ScopedHooks::ScopedHooks()
    : executableDirectory_(ExecutableDirectory()),
      serialPortFactory_(SetSerialPortFactory({})),
      deviceTree_(SystemDeviceTree()) {
  SystemDeviceTree() = DeviceTree{noDevices_.File("sys"), noDevices_.File("dev")};
}

ScopedHooks::~ScopedHooks() {
  SystemDeviceTree() = deviceTree_;
  SetSerialPortFactory(std::move(serialPortFactory_));
  SetExecutableDirectory(executableDirectory_);
}

}  // namespace trevalo::test
