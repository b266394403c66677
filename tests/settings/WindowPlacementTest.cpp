#include "settings/WindowPlacement.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/AppPaths.h"
#include "settings/DeviceSettings.h"
#include "settings/FakeSettingsHost.h"
#include "settings/Settings.h"
#include "support/TempDir.h"

namespace trevalo {
namespace {

struct PlacementCase {
  int left, top;
  bool shown;
};

// A window 345 wide with a title bar 23 high, on a 1920x1080 screen and a 1280x1024 one to
// its right whose top is 100 lower.
TEST(TitleBarOnAnyScreen, AnyPixelOfTheBarOnAnyScreenCounts) {
  const std::vector<ScreenArea> screens = {{0, 0, 1920, 1080}, {1920, 100, 1280, 1024}};
  const std::vector<PlacementCase> cases = {
      {100, 100, true},
      {0, 0, true},
      {-344, 0, true},  // one column left on the screen
      {-345, 0, false},
      {0, -22, true},  // the bar's last row on the screen
      {0, -23, false},
      {0, 1079, true},
      {0, 1080, false},
      {3199, 100, true},
      {3200, 100, false},
      {2000, 99, true},  // on the second screen, whose top is lower
      {2000, 76, false},
      {2000, 1123, true},
      {2000, 1124, false},
      {1500, 1100, false},  // below the first screen, left of the second
      {1600, 1100, true},   // reaching into the second
      {INT_MIN, INT_MIN, false},
      {INT_MIN, 0, false},
      {INT_MAX, 0, false},
      {0, INT_MAX, false},
      {INT_MAX - 10, INT_MAX - 10, false},
  };
  for (const PlacementCase& c : cases) {
    EXPECT_EQ(TitleBarOnAnyScreen(c.left, c.top, 345, 23, screens), c.shown)
        << c.left << ", " << c.top;
  }
  EXPECT_FALSE(TitleBarOnAnyScreen(0, 0, 345, 23, {}));
  // A screen far up and left: a position near the 32-bit limits is on it.
  EXPECT_TRUE(TitleBarOnAnyScreen(INT_MIN, INT_MIN, 345, 23, {{INT_MIN, INT_MIN, 800, 600}}));
}

// A stored position that would hide the window for good is replaced by the first start's
// centred one, which the next save then stores.
TEST(LoadSettingsPlacement, PositionThatHidesTheTitleBarIsCentred) {
  test::TempDir dir;
  const std::string savedDirectory = ExecutableDirectory();
  SetExecutableDirectory(dir.Path());
  ResetDeviceSettings();
  struct StoredCase {
    const char* form;
    int left, top;
  };
  const std::vector<StoredCase> cases = {
      {"Left=-2147483648\r\nTop=-2147483648", 787, 282},
      {"Left=-2147483648\r\nTop=100", 787, 282},
      {"Left=100\r\nTop=5000", 787, 282},
      {"Left=100", 100, 282},  // Top missing: centred, and the bar is on the screen
      {"Left=-300\r\nTop=-22", -300, -22},
      {"Left=1919\r\nTop=1079", 1919, 1079},
  };
  for (const StoredCase& c : cases) {
    test::WriteFileBytes(dir.File("Trevalo.ini"), std::string("[Form]\r\n") + c.form + "\r\n");
    test::FakeSettingsHost host;
    LoadSettings(0, host);
    EXPECT_EQ(host.left, c.left) << c.form;
    EXPECT_EQ(host.top, c.top) << c.form;
  }
  test::FakeSettingsHost host;
  test::WriteFileBytes(dir.File("Trevalo.ini"), "[Form]\r\nLeft=-2147483648\r\nTop=0\r\n");
  LoadSettings(0, host);
  SaveSettings(0, host);
  EXPECT_TRUE(
      test::ReadFileBytes(dir.File("Trevalo.ini")).starts_with("[Form]\r\nLeft=787\r\nTop=282\r\n"))
      << test::ReadFileBytes(dir.File("Trevalo.ini"));
  ResetDeviceSettings();
  SetExecutableDirectory(savedDirectory);
}

}  // namespace
}  // namespace trevalo
