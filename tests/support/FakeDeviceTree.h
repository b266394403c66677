#pragma once
// A sysfs and /dev tree in a temporary folder, for the device list: USB adapters with their
// names, UARTs, ttyS ports without hardware, /dev/serial/by-id links.
#include <filesystem>
#include <string>

#include "serial/DeviceList.h"
#include "support/TempDir.h"

namespace trevalo::test {

class FakeDeviceTree {
 public:
  FakeDeviceTree();

  const DeviceTree& Tree() const { return tree_; }
  // A path inside the tree ("dev/ttyUSB0").
  std::string File(const std::string& relative) const { return dir_.File(relative); }

  // The USB device (1-1, 1-2, ...) with its attributes; empty texts are left out.
  std::filesystem::path Usb(const std::string& name, const std::string& vendor,
                            const std::string& product, const std::string& maker,
                            const std::string& productName, const std::string& serial);
  // A tty with its sysfs entry leading to device and its node in dev; a ttyS gets its UART
  // type ("0": none). nodeTarget: make the node a link to that path (a real terminal).
  void Tty(const std::string& name, const std::filesystem::path& device,
           const std::string& type = {}, const std::string& nodeTarget = {});
  // A node in dev with no sysfs entry.
  void Node(const std::string& name, const std::string& target = {});
  // dev/serial/by-id/<name> -> ../../<ttyName>.
  void ById(const std::string& name, const std::string& ttyName);
  // An attribute of a tty's sysfs entry ("console", "active" -> "tty0 ttyS0"; "dev" -> "4:64").
  void TtyAttribute(const std::string& name, const std::string& attribute,
                    const std::string& value);
  // Takes a tty away: its node and its sysfs entry.
  void Remove(const std::string& name);
  std::filesystem::path Dir(const std::string& relative);

 private:
  TempDir dir_;
  DeviceTree tree_;
};

}  // namespace trevalo::test
