#include "serial/DeviceList.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

#include "serial/DevicePath.h"
#include "serial/Link.h"
#include "serial/posix/SystemConsole.h"

namespace trevalo {
namespace fs = std::filesystem;

namespace {

std::string ReadAttribute(const fs::path& file) {
  std::ifstream in(file);
  std::string value;
  if (!in || !std::getline(in, value)) return {};
  while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.pop_back();
  return value;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// The sysfs directory of a tty by its kernel name; empty when sysfs has none.
fs::path TtyClassDir(const DeviceTree& tree, const std::string& name) {
  std::error_code ec;
  const fs::path dir = fs::path(tree.sys) / "class" / "tty" / name;
  return fs::exists(dir, ec) ? dir : fs::path();
}

// A ttyS port has hardware behind it when its UART type is known (0 is "unknown": the
// driver made the node but found no chip).
bool HasUart(const fs::path& ttyDir) {
  const std::string type = ReadAttribute(ttyDir / "type");
  return !type.empty() && type != "0";
}

// The USB device above the tty: the nearest ancestor with idVendor.
void ReadUsbFacts(const fs::path& ttyDir, DeviceFacts& facts) {
  std::error_code ec;
  fs::path device = fs::canonical(ttyDir / "device", ec);
  if (ec) return;
  for (int up = 0; up < 6 && !device.empty() && device != device.root_path(); ++up) {
    if (fs::exists(device / "idVendor", ec)) {
      facts.usbFound = true;
      facts.usbVendor = ReadAttribute(device / "manufacturer");
      facts.usbProduct = ReadAttribute(device / "product");
      facts.usbVendorId = ReadAttribute(device / "idVendor");
      facts.usbProductId = ReadAttribute(device / "idProduct");
      facts.serialNumber = ReadAttribute(device / "serial");
      return;
    }
    device = device.parent_path();
  }
}

bool IsUsbName(const std::string& name) {
  return StartsWith(name, "ttyUSB") || StartsWith(name, "ttyACM");
}

// The kernel's console: listed by name in /sys/class/tty/console/active ("tty0 ttyS0"), or
// the same device by number.
bool IsConsoleTty(const DeviceTree& tree, const std::string& name) {
  std::ifstream active(tree.sys + "/class/tty/console/active");
  std::string each;
  while (active >> each) {
    if (each == name) return true;
  }
  return IsActiveConsole(tree.dev + "/" + name, tree);
}

DeviceFacts TtyFacts(const DeviceTree& tree, const std::string& name) {
  DeviceFacts facts;
  const fs::path dir = TtyClassDir(tree, name);
  if (dir.empty()) return facts;
  facts.console = IsConsoleTty(tree, name);
  if (StartsWith(name, "ttyS")) {
    facts.kind = HasUart(dir) ? DeviceKind::kUart : DeviceKind::kAbsent;
  } else if (IsUsbName(name)) {
    facts.kind = DeviceKind::kUsb;
    ReadUsbFacts(dir, facts);
  }
  return facts;
}

DeviceFacts Facts(DeviceKind kind) {
  DeviceFacts facts;
  facts.kind = kind;
  return facts;
}

constexpr int kMaxLinkSteps = 16;

bool IsPseudoTerminal(const std::string& path) {
  return StartsWith(path, "/dev/pts/");
}

bool PathExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Numbers within names compare as numbers: ttyUSB2 before ttyUSB10.
bool NaturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool da = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
    const bool db = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
    if (da && db) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      const std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  return a.size() - i < b.size() - j;
}

}  // namespace

std::vector<SerialDevice> ListSerialDevices(const DeviceTree& tree) {
  std::error_code ec;
  // The stable names first: each by-id link, by the kernel name it leads to.
  std::map<std::string, std::string> byId;
  const fs::path byIdDir = fs::path(tree.dev) / "serial" / "by-id";
  for (fs::directory_iterator it(byIdDir, ec), end; !ec && it != end; it.increment(ec)) {
    // The node the link names (one step: the node itself may be a link in a test's tree).
    std::error_code linkError;
    const fs::path target = fs::read_symlink(it->path(), linkError);
    if (linkError) continue;
    const fs::path node = (it->path().parent_path() / target).lexically_normal();
    if (!fs::exists(node, linkError)) continue;  // left behind by a device that is gone
    const std::string name = node.filename().string();
    // Of two links to one device, the first in name order.
    auto [pos, added] = byId.emplace(name, it->path().string());
    if (!added && it->path().string() < pos->second) pos->second = it->path().string();
  }

  std::vector<SerialDevice> devices;
  const fs::path devDir(tree.dev);
  for (fs::directory_iterator it(devDir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const bool usb = IsUsbName(name);
    if (!usb && !StartsWith(name, "ttyS")) continue;
    const fs::path ttyDir = TtyClassDir(tree, name);
    if (ttyDir.empty()) continue;
    if (!usb && !HasUart(ttyDir)) continue;
    SerialDevice device;
    device.kernelName = name;
    const auto link = byId.find(name);
    device.path = link != byId.end() ? link->second : it->path().string();
    device.facts = TtyFacts(tree, name);
    devices.push_back(std::move(device));
  }
  std::sort(devices.begin(), devices.end(), [](const SerialDevice& a, const SerialDevice& b) {
    return NaturalLess(a.kernelName, b.kernelName);
  });
  return devices;
}

DeviceFacts LookUpDevice(const std::string& path, const DeviceTree& tree) {
  const DeviceFacts absent = Facts(DeviceKind::kAbsent);
  const DeviceFacts pseudoTerminal = Facts(DeviceKind::kPseudoTerminal);
  // A pseudo-terminal is made by a program, not found in the tree.
  if (IsPseudoTerminal(path)) return PathExists(path) ? pseudoTerminal : absent;
  // A name in the machine's /dev is looked up in the tree's, which stands for the machine.
  fs::path current =
      StartsWith(path, "/dev/") ? fs::path(tree.dev) / path.substr(5) : fs::path(path);
  // Links are followed one at a time (a by-id name, a name of one's own) until one names a tty
  // that sysfs knows: that tty is the device, whatever its node leads to.
  for (int step = 0; step < kMaxLinkSteps; ++step) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(current, ec);
    if (ec || !fs::exists(status)) return absent;
    if (IsPseudoTerminal(current.string())) {
      return PathExists(current.string()) ? pseudoTerminal : absent;
    }
    const std::string name = current.filename().string();
    if (!TtyClassDir(tree, name).empty()) {
      return PathExists(current.string()) ? TtyFacts(tree, name) : absent;
    }
    if (!fs::is_symlink(status)) return {};
    const fs::path target = fs::read_symlink(current, ec);
    if (ec) return {};
    current = target.is_absolute() ? target : (current.parent_path() / target).lexically_normal();
  }
  return {};
}

std::vector<int> PortsLeadingTo(const std::string& path, const std::string& iniPath) {
  std::error_code ec;
  const fs::path target = fs::weakly_canonical(path, ec);
  std::vector<int> ports;
  if (ec) return ports;
  for (int n = 1; n <= 32; ++n) {
    const std::string mapped = DeviceForComPath(DevicePathFor(n), iniPath);
    std::error_code mapError;
    if (!mapped.empty() && fs::weakly_canonical(mapped, mapError) == target && !mapError) {
      ports.push_back(n);
    }
  }
  return ports;
}

}  // namespace trevalo
