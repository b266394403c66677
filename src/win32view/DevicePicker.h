#pragma once
// "Выбрать устройство" as a Win32 modal window: the window of PickerLogic (src/form), its rows
// in a report list view, the typed path and the two buttons. It draws and reports; the
// picker's behaviour is PickerLogic's.
#include <windows.h>

#include <string>

namespace trevalo::win32 {

// Runs the picker for port serialNum over owner; the picked device's path, "" when cancelled.
std::string RunDevicePicker(HWND owner, HFONT font, int serialNum);

}  // namespace trevalo::win32
