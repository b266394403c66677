#pragma once
// Finding the program's windows from outside its process: the main window by its class, the
// monitor and picker likewise, message boxes by their dialog class, and a control by its ID
// anywhere beneath one of them.
#include <windows.h>

#include <string>

namespace trevalo::probe {

// UTF-8 and UTF-16.
std::wstring Wide(const std::string& utf8);
std::string Narrow(const std::wstring& wide);

// A shown top-level window of this class, or nullptr.
HWND FindShownTopLevel(const wchar_t* className);
// A top-level window of this class, shown or not, or nullptr.
HWND FindTopLevel(const wchar_t* className);
// The main window found last (by "main"), or the error that none was found.
HWND MainWindow();
void SetMainWindow(HWND window);

// A shown message box or dialog (class #32770) of the main window's process, or nullptr.
HWND FindBox();

// The control with this ID beneath root (any depth), or nullptr.
HWND FindControl(HWND root, int id);

// Resolves a control name as the commands take it: "1010" beneath the main window,
// "monitor:2001", "picker:3002" or "box:1" beneath those windows; "main" for the main window
// itself. Throws ProbeError when there is no such window.
HWND ResolveTarget(const std::string& name);

// A window's text through WM_GETTEXT (which crosses processes).
std::string WindowText(HWND window);
std::wstring ClassOf(HWND window);

}  // namespace trevalo::probe
