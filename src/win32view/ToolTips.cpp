#include "win32view/ToolTips.h"

#include <commctrl.h>

namespace trevalo::win32 {
namespace {

TTTOOLINFOW ToolOver(HWND control) {
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_SUBCLASS;
  tool.hwnd = ::GetParent(control);
  // The control's ID: handles, which name the other tools, lie far above the IDs.
  tool.uId = static_cast<UINT_PTR>(::GetDlgCtrlID(control));
  ::GetWindowRect(control, &tool.rect);
  ::MapWindowPoints(nullptr, tool.hwnd, reinterpret_cast<POINT*>(&tool.rect), 2);
  return tool;
}

TTTOOLINFOW ToolOn(HWND control) {
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_SUBCLASS | TTF_IDISHWND;
  tool.hwnd = ::GetParent(control);
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  return tool;
}

}  // namespace

void ToolTips::Create(HWND owner) {
  tips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                            WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, nullptr, nullptr);
  // Long hints (the state line's) wrap.
  ::SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, 600);
}

void ToolTips::Set(HWND control, const std::wstring& text) {
  if (tips_ == nullptr || control == nullptr) return;
  // The enabled control's own tool, and the tool over its place for when it is disabled.
  TTTOOLINFOW on = ToolOn(control);
  TTTOOLINFOW over = ToolOver(control);
  ::SendMessageW(tips_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&on));
  ::SendMessageW(tips_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&over));
  if (text.empty()) return;
  on.lpszText = const_cast<wchar_t*>(text.c_str());
  over.lpszText = const_cast<wchar_t*>(text.c_str());
  ::SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&on));
  ::SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&over));
}

void ToolTips::Moved(HWND control) {
  if (tips_ == nullptr || control == nullptr) return;
  TTTOOLINFOW over = ToolOver(control);
  ::SendMessageW(tips_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&over));
}

}  // namespace trevalo::win32
