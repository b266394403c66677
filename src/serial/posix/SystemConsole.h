#pragma once
// The system console: the terminals the kernel writes its messages to and where a login may
// wait (/sys/class/tty/console/active, "ttyS0" or "tty0 ttyS0"). The program never opens one,
// for it would set it raw at a scale's speed and leave it so.
#include <string>

#include "serial/DeviceList.h"

namespace trevalo {

// Whether the device at path (through links) is an active console: one of the names listed, a
// virtual terminal's stand-in (tty0) followed to the terminal in front, or /dev/console
// itself. Compared by device number: the tty's "dev" attribute in the tree's sysfs, else its
// node in the tree's dev folder.
bool IsActiveConsole(const std::string& path, const DeviceTree& tree = SystemDeviceTree());

}  // namespace trevalo
