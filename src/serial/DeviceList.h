#pragma once
// The serial devices of this machine: which ones exist, the name to use for each, and what
// each is. On Linux from sysfs ("FTDI FT232R USB UART, A50285BI", "встроенный порт"), with
// the roots as parameters so that tests can build a tree of their own; on Windows the COM
// ports of the system's serial device map with their friendly names.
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

struct SerialDevice {
  std::string path;        // the name to use: the /dev/serial/by-id/ link where one exists;
                           // "COM3" on Windows
  std::string kernelName;  // "ttyUSB0"; "COM3" on Windows
  std::string description;
};

// The serial devices present: USB adapters (ttyUSB*, ttyACM*) and the ttyS ports that have a
// UART, sorted by kernel name (ttyS before ttyUSB, ttyUSB2 before ttyUSB10).
std::vector<SerialDevice> ListSerialDevices(const DeviceTree& tree = SystemDeviceTree());

// What the device at path is: the USB names and serial number of an adapter, "встроенный
// порт" for a UART, "псевдотерминал" for a pseudo-terminal, "нет устройства" when nothing is
// there (a missing path, a ttyS without hardware), "" for anything else. A path in /dev is
// looked up in the tree's dev folder; on Windows a COM name or "//./COM<n>".
std::string DescribeDevice(const std::string& path, const DeviceTree& tree = SystemDeviceTree());

// The port numbers 1 to 32 that open the device at path, by section Ports of the settings
// file iniPath and the default /dev/ttyS<n-1> (on Windows: the number of "COM<n>").
std::vector<int> PortsLeadingTo(const std::string& path, const std::string& iniPath);

}  // namespace trevalo
