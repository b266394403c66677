#pragma once
// "Выбрать устройство": the COM ports the system has, with Windows' friendly names and which
// port numbers lead to each; the list follows ports as they come and go. A modal window.
#include <windows.h>

#include <string>

#include "serial/DeviceList.h"

namespace trevalo::win32 {

// Runs the picker for port serialNum over owner; the picked device's path, "" when cancelled.
std::string RunDevicePicker(HWND owner, HFONT font, int serialNum);
// What the list's "Порт" column says: "COM3, COM7".
std::wstring PortsText(const std::vector<int>& ports);

}  // namespace trevalo::win32
