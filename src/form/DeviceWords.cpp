#include "form/DeviceWords.h"

namespace trevalo {

std::string DeviceDescription(const DeviceFacts& facts) {
  switch (facts.kind) {
    case DeviceKind::kAbsent:
      return "нет устройства";
    case DeviceKind::kUart:
      return "встроенный порт";
    case DeviceKind::kPseudoTerminal:
      return "псевдотерминал";
    case DeviceKind::kWindowsPort:
      return facts.friendlyName;
    case DeviceKind::kUsb: {
      if (!facts.usbFound) return "USB";
      std::string text = facts.usbVendor;
      if (!facts.usbProduct.empty()) text += (text.empty() ? "" : " ") + facts.usbProduct;
      if (text.empty()) text = "USB " + facts.usbVendorId + ":" + facts.usbProductId;
      if (!facts.serialNumber.empty()) text += ", " + facts.serialNumber;
      return text;
    }
    case DeviceKind::kOther:
      break;
  }
  return {};
}

std::string DescribeDevice(const std::string& path, const DeviceTree& tree) {
  return DeviceDescription(LookUpDevice(path, tree));
}

}  // namespace trevalo
