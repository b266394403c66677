#pragma once
// The window's side of the settings, without a window: a 345x516 frame with a 23-pixel title
// bar on one 1920x1080 screen unless a test says otherwise; every move is recorded.
#include <string>
#include <vector>

#include "settings/Settings.h"

namespace trevalo::test {

class FakeSettingsHost : public SettingsHost {
 public:
  int WindowLeft() const override { return left; }
  int WindowTop() const override { return top; }
  void SetWindowLeft(int value) override {
    left = value;
    moves.push_back("left " + std::to_string(value));
  }
  void SetWindowTop(int value) override {
    top = value;
    moves.push_back("top " + std::to_string(value));
  }
  int WindowOuterWidth() const override { return outerWidth; }
  int WindowOuterHeight() const override { return outerHeight; }
  int ScreenWidth() const override { return screenWidth; }
  int ScreenHeight() const override { return screenHeight; }
  std::vector<ScreenArea> Screens() const override { return screens; }
  int TitleBarHeight() const override { return titleBarHeight; }

  int left = 0, top = 0;
  int outerWidth = 345, outerHeight = 516, titleBarHeight = 23;
  int screenWidth = 1920, screenHeight = 1080;
  std::vector<ScreenArea> screens = std::vector<ScreenArea>(1, ScreenArea{0, 0, 1920, 1080});
  std::vector<std::string> moves;
};

}  // namespace trevalo::test
