#pragma once
// Makes the window of one control of the table as the system's common control of its kind.
#include <windows.h>

#include <string>

#include "form/Controls.h"

namespace trevalo::win32 {

// The control's window at place (scaled, in parent's client area), with the table's text,
// items and state. Tab pages are made by the form itself.
HWND MakeControl(const ControlSpec& spec, HWND parent, const RECT& place, int id);
// The system's message face (Segoe UI on Windows 10, Tahoma under Wine) at no more than the
// form's design size, 8 point at dpi: the fields were drawn for it, and a time or a price at
// Segoe UI's 9 point overruns them.
HFONT FormFont(int dpi);
// Narrows a field's inner margins to a pixel (at dpi) a side: the font's own margins leave a
// time or a price no room in the form's narrow fields. Sent after the font, which resets them.
void NarrowFieldMargins(HWND field, int dpi);
// Gives a drop-down list's closed box the height of its place.
void FitPickList(HWND list, int height);
// The size of a single line of text in window's font.
SIZE TextSize(HWND window, const std::wstring& text);

}  // namespace trevalo::win32
