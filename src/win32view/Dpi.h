#pragma once
// The form's places are at 96 dots per inch; on the monitor they are scaled to its DPI, so
// that the window keeps its proportions with the system's fonts at any scale.
#include "form/Controls.h"

namespace trevalo::win32 {

// A length at 96 dpi on a monitor of dpi, rounded to the nearest pixel.
int Scaled(int length, int dpi);
// A place at 96 dpi on a monitor of dpi: its edges scaled, so that neighbours stay joined.
ControlRect Scaled(const ControlRect& place, int dpi);
// The system's DPI (the program is DPI-aware by its manifest).
int SystemDpi();

}  // namespace trevalo::win32
