#include "serial/DeviceIdentity.h"

#include <filesystem>
#include <system_error>

namespace trevalo {

DeviceIdentity IdentityOf(const std::string& named, const DeviceTree& tree) {
  DeviceIdentity identity;
  identity.named = named;
  std::error_code error;
  identity.namedByLink = std::filesystem::is_symlink(named, error);
  const DeviceFacts facts = LookUpDevice(named, tree);
  identity.kind = facts.kind;
  identity.usbVendorId = facts.usbVendorId;
  identity.usbProductId = facts.usbProductId;
  identity.serialNumber = facts.serialNumber;
  return identity;
}

bool SameDevice(const DeviceIdentity& was, const DeviceIdentity& now) {
  if (was.named != now.named || was.namedByLink) return true;
  // Nothing was known of it, or nothing is there now (the open then says so).
  if (was.kind == DeviceKind::kAbsent || now.kind == DeviceKind::kAbsent) return true;
  if (was.kind != now.kind) return false;
  switch (was.kind) {
    case DeviceKind::kPseudoTerminal:
      return false;
    case DeviceKind::kUsb:
      return was.usbVendorId == now.usbVendorId && was.usbProductId == now.usbProductId &&
             was.serialNumber == now.serialNumber;
    default:
      return true;
  }
}

}  // namespace trevalo
