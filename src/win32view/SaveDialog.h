#pragma once
// The system's save dialog for the results file.
#include <windows.h>

#include <string>

namespace trevalo::win32 {

// "Description|*.ext|..." as the dialog takes its filter: pairs ended by NUL, the list by two.
std::wstring DialogFilter(const std::string& filter);
// A folder as the dialog takes it: the system's separators.
std::wstring NativeFolder(const std::string& folder);
// Opened in folder (when not empty) offering name; the confirmed path in UTF-8, or "" when
// cancelled. An existing file is not asked about: the results are added to it.
std::string AskSaveFile(HWND owner, const std::string& folder, const std::string& name,
                        const std::string& filter, const std::string& defaultExt);

}  // namespace trevalo::win32
