#pragma once
// The system's save dialog, as the windows' logic asks for it.
#include <windows.h>

#include <string>

#include "form/SaveDialogRequest.h"

namespace trevalo::win32 {

// "Description|*.ext|..." as the dialog takes its filter: pairs ended by NUL, the list by two.
std::wstring DialogFilter(const std::string& filter);
// A folder as the dialog takes it: the system's separators.
std::wstring NativeFolder(const std::string& folder);
// The dialog over owner; the confirmed path in UTF-8, or "" when cancelled.
std::string AskSavePath(HWND owner, const SaveDialogRequest& request);

}  // namespace trevalo::win32
