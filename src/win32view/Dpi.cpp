#include "win32view/Dpi.h"

#include <windows.h>

namespace trevalo::win32 {

int Scaled(int length, int dpi) {
  return ::MulDiv(length, dpi, 96);
}

ControlRect Scaled(const ControlRect& place, int dpi) {
  const int left = Scaled(place.left, dpi);
  const int top = Scaled(place.top, dpi);
  return {left, top, Scaled(place.left + place.width, dpi) - left,
          Scaled(place.top + place.height, dpi) - top};
}

int SystemDpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

}  // namespace trevalo::win32
