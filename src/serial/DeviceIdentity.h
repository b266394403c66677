#pragma once
// Which device a port was open on, so that the reconnect takes back only that one: a
// pseudo-terminal's number or a tty's name may be given to another device while the port's
// own is away.
#include <string>

#include "serial/DeviceList.h"

namespace trevalo {

struct DeviceIdentity {
  std::string named;         // the path the port leads to (the mapping's or the default)
  bool namedByLink = false;  // that path is a link (a by-id name): the name is the device
  DeviceKind kind = DeviceKind::kOther;
  std::string usbVendorId, usbProductId, serialNumber;
};

DeviceIdentity IdentityOf(const std::string& named, const DeviceTree& tree = SystemDeviceTree());

// Whether now (the device the port leads to at a reconnect) may be taken quietly for was:
//  - the path is another one: the user's mapping named it anew;
//  - the path is a link: it names its device (by-id names carry the serial number);
//  - a USB adapter with the same vendor, product and serial number;
//  - never a pseudo-terminal: one that went away never comes back, its number goes to others;
//  - a built-in port; nothing known of it before, or nothing there now (the open says so).
bool SameDevice(const DeviceIdentity& was, const DeviceIdentity& now);

}  // namespace trevalo
