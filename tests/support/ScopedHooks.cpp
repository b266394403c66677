#include "support/ScopedHooks.h"

#include "core/AppPaths.h"

namespace trevalo::test {

ScopedHooks::ScopedHooks()
    : executableDirectory_(ExecutableDirectory()), serialPortFactory_(SetSerialPortFactory({})) {}

ScopedHooks::~ScopedHooks() {
  SetSerialPortFactory(std::move(serialPortFactory_));
  SetExecutableDirectory(executableDirectory_);
}

}  // namespace trevalo::test
