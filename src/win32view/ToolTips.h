#pragma once
// The hints shown when the pointer rests on a control, disabled or not: a disabled control
// gets no mouse messages, so each hint is also a tool over the control's place in its parent.
#include <windows.h>

#include <string>

namespace trevalo::win32 {

class ToolTips {
 public:
  void Create(HWND owner);
  // "" removes the control's hint.
  void Set(HWND control, const std::wstring& text);
  // The control moved or changed size.
  void Moved(HWND control);
  HWND Handle() const { return tips_; }

 private:
  HWND tips_ = nullptr;
};

}  // namespace trevalo::win32
