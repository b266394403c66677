/*
 * Lists the Windows COM ports from the registry's serial device map and adds the device manager's
 * friendly names, matched by port name. The list is then sorted by the number parsed from each
 * name. LookUpDevice and PortsLeadingTo build on that list and that number. Each call reads the
 * registry afresh, so every LookUpDevice walks the whole enumeration.
 */
#include "serial/DeviceList.h"

#include <windows.h>
// clang-format off
#include <setupapi.h>
// clang-format on

#include <algorithm>
#include <cstring>
#include <map>

namespace trevalo {
namespace {

// The device setup class of COM and LPT ports, {4D36E978-E325-11CE-BFC1-08002BE10318}.
const GUID kPortsClass = {
    0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

// The COM names in the system's serial device map: HKLM\HARDWARE\DEVICEMAP\SERIALCOMM.
std::vector<std::string> SerialCommNames() {
  std::vector<std::string> names;
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return names;
  }
  for (DWORD i = 0;; ++i) {
    char value[256];
    // Both sizes are reset on each pass because RegEnumValueA overwrites them with the lengths it
    // stored.
    DWORD valueSize = sizeof value;
    char data[256];
    // One byte is held back so the data can always be terminated at dataSize below, even when the
    // stored string has no terminator of its own.
    DWORD dataSize = sizeof data - 1;
    DWORD type = 0;
    const LONG rc = ::RegEnumValueA(key, i, value, &valueSize, nullptr, &type,
                                    reinterpret_cast<BYTE*>(data), &dataSize);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    // A value that fails, such as one too long for the buffers, or that is not a plain string, is
    // skipped rather than ending the walk.
    if (rc != ERROR_SUCCESS || type != REG_SZ) continue;
    data[dataSize] = '\0';
    names.emplace_back(data);
  }
  ::RegCloseKey(key);
  return names;
}

// "USB Serial Port (COM3)" and the like, by port name, from the device manager's records.
std::map<std::string, std::string> FriendlyNames() {
  std::map<std::string, std::string> names;
  // DIGCF_PRESENT limits the set to devices present now, so only those ports get a friendly name.
  HDEVINFO set = ::SetupDiGetClassDevsA(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return names;
  SP_DEVINFO_DATA info{};
  info.cbSize = sizeof info;
  for (DWORD i = 0; ::SetupDiEnumDeviceInfo(set, i, &info); ++i) {
    HKEY key = ::SetupDiOpenDevRegKey(set, &info, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE) continue;
    char port[64];
    DWORD size = sizeof port - 1;
    DWORD type = 0;
    const bool named = ::RegQueryValueExA(key, "PortName", nullptr, &type,
                                          reinterpret_cast<BYTE*>(port), &size) == ERROR_SUCCESS &&
                       type == REG_SZ;
    ::RegCloseKey(key);
    if (!named) continue;
    // The same held-back byte makes room for this terminator whatever length the query stored.
    port[size] = '\0';
    char friendly[256];
    DWORD friendlySize = 0;
    if (::SetupDiGetDeviceRegistryPropertyA(set, &info, SPDRP_FRIENDLYNAME, nullptr,
                                            reinterpret_cast<BYTE*>(friendly), sizeof friendly - 1,
                                            &friendlySize)) {
      // The reported size is clamped to the reserved last byte before terminating, so the write
      // stays inside the buffer.
      friendly[std::min<DWORD>(friendlySize, sizeof friendly - 1)] = '\0';
      // A later device reporting the same port name replaces the friendly name of an earlier one.
      names[port] = friendly;
    }
  }
  ::SetupDiDestroyDeviceInfoList(set);
  return names;
}

unsigned ComNumber(const std::string& name) {
  unsigned n = 0;
  // Digits are read from index 3 up to the first non-digit: "COM12" gives 12, and a name with no
  // digit there gives 0.
  for (std::size_t i = 3; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
    n = n * 10 + static_cast<unsigned>(name[i] - '0');
  }
  return n;
}

}  // namespace

std::vector<SerialDevice> ListSerialDevices(const DeviceTree&) {
  const auto friendly = FriendlyNames();
  std::vector<SerialDevice> devices;
  for (const std::string& name : SerialCommNames()) {
    SerialDevice device;
    device.path = name;
    device.kernelName = name;
    const auto found = friendly.find(name);
    device.facts.kind = DeviceKind::kWindowsPort;
    if (found != friendly.end()) device.facts.friendlyName = found->second;
    devices.push_back(std::move(device));
  }
  // Sorting by number puts COM2 before COM10, where a string comparison would put it after.
  std::sort(devices.begin(), devices.end(), [](const SerialDevice& a, const SerialDevice& b) {
    return ComNumber(a.kernelName) < ComNumber(b.kernelName);
  });
  return devices;
}

DeviceFacts LookUpDevice(const std::string& path, const DeviceTree& tree) {
  // "//./COM3" or "\\.\COM3" name the same port as "COM3".
  std::string name = path;
  // The size test needs at least one character after the four-character prefix, so "//./COM3"
  // becomes "COM3".
  if (name.size() > 4 && (name.rfind("//./", 0) == 0 || name.rfind("\\\\.\\", 0) == 0)) {
    name = name.substr(4);
  }
  for (const SerialDevice& device : ListSerialDevices(tree)) {
    // The comparison ignores case, so "com3" finds the port listed as "COM3".
    if (_stricmp(device.path.c_str(), name.c_str()) == 0) return device.facts;
  }
  // A name not in the current map is reported as kAbsent with no other facts.
  DeviceFacts absent;
  absent.kind = DeviceKind::kAbsent;
  return absent;
}

std::vector<int> PortsLeadingTo(const std::string& path, const std::string&) {
  const unsigned n = ComNumber(path);
  // Only numbers 1 to 32 count: "COM3" gives {3}, while "COM0" or "COM33" gives an empty list.
  if (n >= 1 && n <= 32) return {static_cast<int>(n)};
  return {};
}

std::string DeviceHolder(const std::string&) {
  // Windows names no holder of a COM port.
  return {};
}

}  // namespace trevalo
