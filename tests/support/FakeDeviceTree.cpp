#include "support/FakeDeviceTree.h"

namespace trevalo::test {
namespace fs = std::filesystem;

namespace {
void Attribute(const fs::path& folder, const char* name, const std::string& value) {
  if (!value.empty()) WriteFileBytes((folder / name).string(), value + "\n");
}
}  // namespace

FakeDeviceTree::FakeDeviceTree() {
  tree_.sys = dir_.File("sys");
  tree_.dev = dir_.File("dev");
  Dir("sys/class/tty");
  Dir("dev/serial/by-id");
}

fs::path FakeDeviceTree::Dir(const std::string& relative) {
  const fs::path path = dir_.File(relative);
  fs::create_directories(path);
  return path;
}

fs::path FakeDeviceTree::Usb(const std::string& name, const std::string& vendor,
                             const std::string& product, const std::string& maker,
                             const std::string& productName, const std::string& serial) {
  const fs::path usb = Dir("sys/devices/pci0000:00/usb1/" + name);
  Attribute(usb, "idVendor", vendor);
  Attribute(usb, "idProduct", product);
  Attribute(usb, "manufacturer", maker);
  Attribute(usb, "product", productName);
  Attribute(usb, "serial", serial);
  return usb;
}

void FakeDeviceTree::Tty(const std::string& name, const fs::path& device, const std::string& type,
                         const std::string& nodeTarget) {
  fs::create_directories(device);
  const fs::path classDir = Dir("sys/class/tty/" + name);
  fs::create_directory_symlink(device, classDir / "device");
  Attribute(classDir, "type", type);
  Node(name, nodeTarget);
}

void FakeDeviceTree::TtyAttribute(const std::string& name, const std::string& attribute,
                                  const std::string& value) {
  Attribute(Dir("sys/class/tty/" + name), attribute.c_str(), value);
}

void FakeDeviceTree::Node(const std::string& name, const std::string& target) {
  if (target.empty()) {
    WriteFileBytes(dir_.File("dev/" + name), "");
  } else {
    fs::create_symlink(target, dir_.File("dev/" + name));
  }
}

void FakeDeviceTree::ById(const std::string& name, const std::string& ttyName) {
  fs::create_symlink("../../" + ttyName, dir_.File("dev/serial/by-id/" + name));
}

void FakeDeviceTree::Remove(const std::string& name) {
  fs::remove(dir_.File("dev/" + name));
  fs::remove_all(dir_.File("sys/class/tty/" + name));
}

}  // namespace trevalo::test
