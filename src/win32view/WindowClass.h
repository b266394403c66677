#pragma once
// The window classes of the program's own windows (form, tab pages, monitor, picker) share one
// face: the dialog colour, the arrow, and the program's icon where the window shows one.
#include "win32view/SystemHeaders.h"

namespace trevalo::win32 {

HINSTANCE ProgramInstance();

// A class of that face under name; each window sets its own procedure after it is made.
WNDCLASSEXW FaceClass(const wchar_t* name, bool withIcon);

}  // namespace trevalo::win32
