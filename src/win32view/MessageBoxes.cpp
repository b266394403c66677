#include "win32view/MessageBoxes.h"

#include <algorithm>
#include <vector>

#include "win32view/WindowIds.h"

namespace trevalo::win32 {
namespace {

// The boxes open now, innermost last; null until a box's window is made.
std::vector<HWND>& OpenBoxes() {
  static std::vector<HWND> boxes;
  return boxes;
}
HHOOK hook = nullptr;

// Takes the window of the box being opened: the first dialog made while it opens.
LRESULT CALLBACK NoteBox(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && !OpenBoxes().empty() && OpenBoxes().back() == nullptr) {
    wchar_t name[16] = {};
    if (::GetClassNameW(reinterpret_cast<HWND>(wParam), name, 16) > 0 &&
        ::lstrcmpW(name, L"#32770") == 0) {
      OpenBoxes().back() = reinterpret_cast<HWND>(wParam);
    }
  }
  return ::CallNextHookEx(hook, code, wParam, lParam);
}

BOOL CALLBACK CancelDialog(HWND window, LPARAM) {
  wchar_t name[32] = {};
  if (!::IsWindowVisible(window) || ::GetClassNameW(window, name, 32) == 0) return TRUE;
  const bool box = std::find(OpenBoxes().begin(), OpenBoxes().end(), window) != OpenBoxes().end();
  if (box) {
    // A box has its OK button only.
    ::PostMessageW(window, WM_COMMAND, IDOK, 0);
  } else if (::lstrcmpW(name, L"#32770") == 0 || ::lstrcmpW(name, kPickerClass) == 0) {
    ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  }
  return TRUE;
}

}  // namespace

std::wstring BoxText(const std::wstring& text, const std::wstring& detail) {
  return detail.empty() ? text : text + L"\n\n" + detail;
}

void ShowBox(HWND owner, const std::wstring& caption, const std::wstring& text,
             const std::wstring& detail) {
  // The hook is set while boxes are open only.
  if (hook == nullptr) {
    hook = ::SetWindowsHookExW(WH_CBT, NoteBox, nullptr, ::GetCurrentThreadId());
  }
  OpenBoxes().push_back(nullptr);
  UINT style = MB_OK | MB_ICONERROR | MB_SETFOREGROUND;
  if (owner == nullptr) style |= MB_TASKMODAL;
  ::MessageBoxW(owner, BoxText(text, detail).c_str(), caption.c_str(), style);
  OpenBoxes().pop_back();
  if (OpenBoxes().empty() && hook != nullptr) {
    ::UnhookWindowsHookEx(hook);
    hook = nullptr;
  }
}

void CloseInnermostBox() {
  if (OpenBoxes().empty() || OpenBoxes().back() == nullptr) return;
  ::PostMessageW(OpenBoxes().back(), WM_COMMAND, IDOK, 0);
}

void CloseAllDialogs() {
  ::EnumThreadWindows(::GetCurrentThreadId(), CancelDialog, 0);
}

}  // namespace trevalo::win32
