#pragma once
// The serial devices of this machine: which ones exist, the name to use for each, and the
// facts of what each is (the window says them in its own words). On Linux from sysfs, with the
// roots as parameters so that tests can build a tree of their own; on Windows the COM ports of
// the system's serial device map with their friendly names.
#include <string>
#include <vector>

namespace trevalo {

// Linux only.
struct DeviceTree {
  std::string sys = "/sys";  // sysfs
  std::string dev = "/dev";  // device nodes, with serial/by-id
};

// The tree the program looks at: the system's, unless a test put its own.
inline DeviceTree& SystemDeviceTree() {
  static DeviceTree tree;
  return tree;
}

enum class DeviceKind {
  kOther,           // something else, or nothing known of it
  kAbsent,          // nothing there: a missing path, a ttyS without hardware
  kUart,            // a ttyS port with a UART
  kUsb,             // a USB adapter (ttyUSB, ttyACM)
  kPseudoTerminal,  // made by a program
  kWindowsPort,     // a COM port of the Windows serial device map
};

struct DeviceFacts {
  DeviceKind kind = DeviceKind::kOther;
  // USB: whether the USB device above the tty was found, and what it says of itself.
  bool usbFound = false;
  std::string usbVendor;     // "FTDI"
  std::string usbProduct;    // "FT232R USB UART"
  std::string usbVendorId;   // "0403"
  std::string usbProductId;  // "6001"
  std::string serialNumber;  // "A50285BI"
  // Linux: the kernel's console is written to it (a serial console).
  bool console = false;
  // Windows: the port's friendly name, "" when the system has none.
  std::string friendlyName;
  bool operator==(const DeviceFacts&) const = default;
};

struct SerialDevice {
  std::string path;        // the name to use: the /dev/serial/by-id/ link where one exists;
                           // "COM3" on Windows
  std::string kernelName;  // "ttyUSB0"; "COM3" on Windows
  DeviceFacts facts;
};

// The serial devices present: USB adapters (ttyUSB*, ttyACM*) and the ttyS ports that have a
// UART, sorted by kernel name (ttyS before ttyUSB, ttyUSB2 before ttyUSB10).
std::vector<SerialDevice> ListSerialDevices(const DeviceTree& tree = SystemDeviceTree());

// What the device at path is. A path in /dev is looked up in the tree's dev folder, following
// links; on Windows a COM name or "//./COM<n>".
DeviceFacts LookUpDevice(const std::string& path, const DeviceTree& tree = SystemDeviceTree());

// The program that holds the device at path: "minicom, pid 1234", from the device's lock file
// or the system's table of flock() locks; "" where neither tells (always on Windows).
std::string DeviceHolder(const std::string& path);

// The port numbers 1 to 32 that open the device at path, by section Ports of the settings
// file iniPath and the default /dev/ttyS<n-1> (on Windows: the number of "COM<n>").
std::vector<int> PortsLeadingTo(const std::string& path, const std::string& iniPath);

}  // namespace trevalo
