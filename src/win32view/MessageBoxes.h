#pragma once
// The program's boxes: MessageBoxW with the error icon and an OK button, the informative text
// as a second paragraph. The boxes open now are known, so that one can be closed by the
// program (a loss box once the port is back) and all of them at the end of the session.
#include <windows.h>

#include <string>

namespace trevalo::win32 {

// Shows the box owned by owner (none: the desktop) and returns once it is closed.
void ShowBox(HWND owner, const std::wstring& caption, const std::wstring& text,
             const std::wstring& detail);
// The text as the box shows it: the detail, where there is one, as a second paragraph.
std::wstring BoxText(const std::wstring& text, const std::wstring& detail);
// Closes the innermost open box as its OK button would; nothing when none is open.
void CloseInnermostBox();
// Closes every dialog of this thread's (boxes, the save dialog, the device picker) as their
// Cancel would.
void CloseAllDialogs();

}  // namespace trevalo::win32
