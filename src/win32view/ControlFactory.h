#pragma once
// Makes the window of one control of the table as the system's common control of its kind.
#include <windows.h>

#include <string>

#include "form/Controls.h"

namespace trevalo::win32 {

// The control's window at place (scaled, in parent's client area), with the table's text,
// items and state. Tab pages are made by the form itself.
HWND MakeControl(const ControlSpec& spec, HWND parent, const RECT& place, int id);
// The system's message font (Segoe UI 9 on Windows 10) at the system's DPI.
HFONT MessageFont();
// Gives a drop-down list's closed box the height of its place.
void FitPickList(HWND list, int height);
// The size of a single line of text in window's font.
SIZE TextSize(HWND window, const std::wstring& text);

}  // namespace trevalo::win32
