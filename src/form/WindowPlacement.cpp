#include "form/WindowPlacement.h"

#include <algorithm>

namespace trevalo {

ScreenRect PlaceBeside(const ScreenRect& form, int width, int height, const ScreenRect& area,
                       int gap) {
  width = std::min(width, area.width);
  height = std::min(height, area.height);
  const int top = std::clamp(form.top, area.top, area.Bottom() - height);
  const ScreenRect right{form.Right() + gap, top, width, height};
  if (area.Contains(right)) return right;
  const ScreenRect left{form.left - gap - width, top, width, height};
  if (area.Contains(left)) return left;
  return {area.Right() - width, top, width, height};
}

ScreenRect KeptInside(const ScreenRect& rect, const ScreenRect& area) {
  ScreenRect kept = rect;
  kept.width = std::min(rect.width, area.width);
  kept.height = std::min(rect.height, area.height);
  kept.left = std::clamp(rect.left, area.left, area.Right() - kept.width);
  kept.top = std::clamp(rect.top, area.top, area.Bottom() - kept.height);
  return kept;
}

}  // namespace trevalo
