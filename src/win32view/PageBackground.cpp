#include "win32view/PageBackground.h"

#include <uxtheme.h>
#include <vssym32.h>

namespace trevalo::win32 {

PageBackground::~PageBackground() {
  Release();
}

void PageBackground::Release() {
  if (brush_ != nullptr) ::DeleteObject(brush_);
  if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
  brush_ = nullptr;
  bitmap_ = nullptr;
}

void PageBackground::Update(HWND tabs, SIZE size) {
  Release();
  if (!::IsAppThemed() || size.cx <= 0 || size.cy <= 0) return;
  HTHEME theme = ::OpenThemeData(tabs, L"TAB");
  if (theme == nullptr) return;
  // The body drawn once into a bitmap the size of the page, which becomes a pattern brush: a
  // child paints the part of it that lies behind itself.
  HDC screen = ::GetDC(tabs);
  HDC dc = ::CreateCompatibleDC(screen);
  bitmap_ = ::CreateCompatibleBitmap(screen, size.cx, size.cy);
  HGDIOBJ old = ::SelectObject(dc, bitmap_);
  RECT area{0, 0, size.cx, size.cy};
  ::FillRect(dc, &area, ::GetSysColorBrush(COLOR_BTNFACE));
  ::DrawThemeBackground(theme, dc, TABP_BODY, 0, &area, nullptr);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::ReleaseDC(tabs, screen);
  ::CloseThemeData(theme);
  brush_ = ::CreatePatternBrush(bitmap_);
}

HBRUSH PageBackground::Brush() const {
  return brush_ != nullptr ? brush_ : ::GetSysColorBrush(COLOR_BTNFACE);
}

HBRUSH PageBackground::ForChild(HDC dc, HWND child, HWND page) const {
  if (brush_ != nullptr) {
    POINT origin{0, 0};
    ::MapWindowPoints(child, page, &origin, 1);
    ::SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
  }
  return Brush();
}

}  // namespace trevalo::win32
