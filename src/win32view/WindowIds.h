#pragma once
// The names and control IDs of the Win32 window, fixed so that a program outside the process
// (a test probe, an accessibility tool) can find every control by window messages alone.
#include "form/Controls.h"

namespace trevalo::win32 {

// The main window's class.
inline constexpr wchar_t kMainClass[] = L"TForm1";
// A tab page's child window; the page's controls are its children.
inline constexpr wchar_t kPageClass[] = L"TrevaloPage";
// The traffic monitor, a top-level window.
inline constexpr wchar_t kMonitorClass[] = L"TrevaloMonitor";
// The device picker, a top-level window.
inline constexpr wchar_t kPickerClass[] = L"TrevaloDevicePicker";

// Every control of ControlTable() (tab pages included) is a child window with this ID. The
// controls of a group box are children of the group's page, placed from the group's corner
// (a group box passes on no notifications); the others sit in their table parent's client
// area at the table's place scaled to the system's DPI.
inline constexpr int kControlIdBase = 1000;
constexpr int ControlId(Control control) {
  return kControlIdBase + static_cast<int>(control);
}

// The monitor's children.
enum MonitorId : int {
  kMonitorList = 2001,         // the virtual list view of the events
  kMonitorPause = 2002,        // "Пауза" / "Продолжить", a push-like check box
  kMonitorClear = 2003,        // "Очистить"
  kMonitorCopy = 2004,         // "Копировать"
  kMonitorSave = 2005,         // "Сохранить…"
  kMonitorDropped = 2006,      // the count of old events dropped
  kMonitorTraceCheck = 2007,   // "Записывать журнал обмена в файл:"
  kMonitorTracePath = 2008,    // the trace file's path
  kMonitorTraceChoose = 2009,  // "…"
};

// The device picker's children.
enum PickerId : int {
  kPickerHint = 3001,  // what picking does
  kPickerList = 3002,  // a report list view: device, description, ports
  kPickerPath = 3003,  // the chosen path; any path may be typed
  kPickerOk = 1,       // "Выбрать" (IDOK)
  kPickerCancel = 2,   // "Отмена" (IDCANCEL)
  kPickerPathLabel = 3004,
};

}  // namespace trevalo::win32
