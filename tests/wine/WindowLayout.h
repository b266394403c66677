#pragma once
// The window's controls checked against the control table, scaled to the window's DPI.
#include <sstream>
#include <string>
#include <vector>

#include "wine/WineWindow.h"

namespace trevalo::test {

class WindowLayout : public WineWindow {
 protected:
  int Scaled(int value) const { return (value * dpi_ + 48) / 96; }

  // Left, top, width, height of a control from its table parent's client area.
  std::vector<int> Place(const ControlSpec& spec) {
    const std::string origin = spec.parent ? Id(*spec.parent) : "main";
    std::istringstream numbers(Probe("rect " + Id(spec.id) + " " + origin));
    std::vector<int> place(4, -1);
    for (int& v : place) numbers >> v;
    return place;
  }

  void ExpectNear(const std::vector<int>& got, const ControlRect& want, bool sized,
                  const char* name) {
    // One pixel either way where scaling rounds.
    const int slack = dpi_ == 96 ? 0 : 1;
    const int expected[] = {Scaled(want.left), Scaled(want.top), Scaled(want.width),
                            Scaled(want.height)};
    for (int i = 0; i < (sized ? 4 : 2); ++i) {
      EXPECT_NEAR(got[static_cast<std::size_t>(i)], expected[i], slack)
          << name << " coordinate " << i;
    }
  }

  // Every control where the control table puts it, at the DPI of the window, with the items
  // of its list, its typing limit and its text where no model changes it; the command
  // buttons in one of their two layouts.
  void CheckLayout();

  int dpi_ = 96;
};

}  // namespace trevalo::test
