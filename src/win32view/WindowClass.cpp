#include "win32view/WindowClass.h"

namespace trevalo::win32 {

HINSTANCE ProgramInstance() {
  return ::GetModuleHandleW(nullptr);
}

WNDCLASSEXW FaceClass(const wchar_t* name, bool withIcon) {
  WNDCLASSEXW face{};
  face.cbSize = sizeof face;
  face.lpfnWndProc = ::DefWindowProcW;
  face.hInstance = ProgramInstance();
  face.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  face.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  if (withIcon) face.hIcon = ::LoadIconW(ProgramInstance(), MAKEINTRESOURCEW(1));
  face.lpszClassName = name;
  return face;
}

}  // namespace trevalo::win32
