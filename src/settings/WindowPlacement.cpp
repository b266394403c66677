#include "settings/WindowPlacement.h"

#include <algorithm>
#include <cstdint>

namespace trevalo {

bool TitleBarOnAnyScreen(int left, int top, int outerWidth, int titleBarHeight,
                         const std::vector<ScreenArea>& screens) {
  // 64 bits: a stored edge near the 32-bit limits plus the window's size must not wrap.
  const std::int64_t barLeft = left;
  const std::int64_t barTop = top;
  const std::int64_t barRight = barLeft + std::max(outerWidth, 1);
  const std::int64_t barBottom = barTop + std::max(titleBarHeight, 1);
  return std::any_of(screens.begin(), screens.end(), [&](const ScreenArea& screen) {
    const std::int64_t screenRight = std::int64_t{screen.left} + screen.width;
    const std::int64_t screenBottom = std::int64_t{screen.top} + screen.height;
    return barLeft < screenRight && screen.left < barRight && barTop < screenBottom &&
           screen.top < barBottom;
  });
}

}  // namespace trevalo
