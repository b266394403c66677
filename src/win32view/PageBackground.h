#pragma once
// A tab page's background, which the labels, check boxes, radio buttons and group boxes on it
// paint behind their texts: the tab control's themed body where visual styles are on, the
// dialog colour otherwise.
#include <windows.h>

namespace trevalo::win32 {

class PageBackground {
 public:
  PageBackground() = default;
  ~PageBackground();
  PageBackground(const PageBackground&) = delete;
  PageBackground& operator=(const PageBackground&) = delete;

  // Made again for pages of size inside tabs (after a theme change too).
  void Update(HWND tabs, SIZE size);
  // The page's brush, aligned for painting in child's client area (child on page).
  HBRUSH ForChild(HDC dc, HWND child, HWND page) const;
  HBRUSH Brush() const;

 private:
  void Release();

  HBRUSH brush_ = nullptr;
  HBITMAP bitmap_ = nullptr;
};

}  // namespace trevalo::win32
