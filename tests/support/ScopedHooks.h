#pragma once
// The program's test hooks below the window, taken over for one fixture and given back as they
// were when it ends, whatever the test did to them meanwhile.
#include <string>

#include "serial/SerialPort.h"

namespace trevalo::test {

// Saves the executable directory and the serial backend; the backend becomes the platform's
// until the test installs its own (InstallFakeSerial). Restores both on leaving.
class ScopedHooks {
 public:
  ScopedHooks();
  ~ScopedHooks();
  ScopedHooks(const ScopedHooks&) = delete;
  ScopedHooks& operator=(const ScopedHooks&) = delete;

 private:
  std::string executableDirectory_;
  SerialPortFactory serialPortFactory_;
};

}  // namespace trevalo::test
