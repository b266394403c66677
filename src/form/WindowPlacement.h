#pragma once
// Where a tool window opens beside the main window: the rule the monitor follows on both
// toolkits, in screen pixels.
namespace trevalo {

struct ScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool Contains(const ScreenRect& other) const {
    return other.left >= left && other.top >= top && other.Right() <= Right() &&
           other.Bottom() <= Bottom();
  }
  bool operator==(const ScreenRect&) const = default;
};

// Beside form where a window of width x height fits whole on the screen's work area, to the
// right or else to the left, gap pixels away, its top level with the form's as far as the
// area allows; otherwise as far right as it stays on the area. An area smaller than the window
// gets a window of the area's size.
ScreenRect PlaceBeside(const ScreenRect& form, int width, int height, const ScreenRect& area,
                       int gap);

// rect moved (and shrunk where it must be) so that it lies wholly inside area.
ScreenRect KeptInside(const ScreenRect& rect, const ScreenRect& area);

}  // namespace trevalo
