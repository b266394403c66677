#pragma once
// The program's test hooks below the window, taken over for one fixture and given back as they
// were when it ends, whatever the test did to them meanwhile.
#include <cstdint>
#include <functional>
#include <string>

#include "serial/DeviceList.h"
#include "serial/LineTap.h"
#include "serial/SerialPort.h"
#include "support/TempDir.h"

namespace trevalo::test {

// Saves the executable directory, the serial backend and the device tree; the backend becomes
// the platform's until the test installs its own (InstallFakeSerial), and the device tree an
// empty one (a machine with no serial devices) until the test builds its own, so that what the
// window says of a device does not depend on the machine. The silence watch's clock, the line
// tap's frame reader and the link state's observer start empty (the steady clock, no reader, no
// observer). Restores all on leaving.
class ScopedHooks {
 public:
  ScopedHooks();
  ~ScopedHooks();
  ScopedHooks(const ScopedHooks&) = delete;
  ScopedHooks& operator=(const ScopedHooks&) = delete;

 private:
  std::string executableDirectory_;
  SerialPortFactory serialPortFactory_;
  DeviceTree deviceTree_;
  std::function<std::uint64_t()> silenceClock_;
  FrameReader frameReader_;
  std::function<void()> linkStatusObserver_;
  TempDir noDevices_;
};

}  // namespace trevalo::test
