#pragma once
// Whether a window put where the settings say can still be seen and moved by its title bar.
#include <vector>

namespace trevalo {

// A screen's rectangle, in the coordinates of the window's position.
struct ScreenArea {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Whether any part of the title bar (the top titleBarHeight rows of a window frame outerWidth
// wide whose top-left corner is at left, top) lies on one of the screens. Any 32-bit position
// is taken, however far off.
bool TitleBarOnAnyScreen(int left, int top, int outerWidth, int titleBarHeight,
                         const std::vector<ScreenArea>& screens);

}  // namespace trevalo
