// One settings save as the window's close makes it: every key of the model in force, the
// window position and the model index, into a Trevalo.ini on the local disk.
#include <cstdio>
#include <vector>

#include "core/AppPaths.h"
#include "settings/DeviceSettings.h"
#include "settings/Settings.h"
#include "support/Measure.h"
#include "support/TempDir.h"

namespace {

class Host : public trevalo::SettingsHost {
 public:
  int WindowLeft() const override { return 100; }
  int WindowTop() const override { return 80; }
  void SetWindowLeft(int) override {}
  void SetWindowTop(int) override {}
  int WindowOuterWidth() const override { return 345; }
  int WindowOuterHeight() const override { return 516; }
  int ScreenWidth() const override { return 1920; }
  int ScreenHeight() const override { return 1080; }
  std::vector<trevalo::ScreenArea> Screens() const override {
    return std::vector<trevalo::ScreenArea>(1, trevalo::ScreenArea{0, 0, 1920, 1080});
  }
  int TitleBarHeight() const override { return 23; }
};

}  // namespace

int main() {
  trevalo::test::TempDir dir;
  trevalo::SetExecutableDirectory(dir.Path());
  // A file as a user's looks after a while: every model's section and a port mapping.
  trevalo::test::WriteFileBytes(trevalo::SettingsFilePath(),
                                "[Ports]\r\nCOM3=/dev/ttyUSB0\r\n[Form]\r\nLeft=10\r\nTop=10\r\n");
  Host host;
  for (std::int32_t model = 0; model < trevalo::kModelCount; ++model) {
    trevalo::ModelIndex = model;
    trevalo::LoadSettings(model, host);
    trevalo::SaveSettings(-1, host);
  }
  for (std::int32_t model : {0, 1, 3}) {
    trevalo::ModelIndex = model;
    trevalo::LoadSettings(model, host);
    trevalo::bench::Report("settings save, model " + std::to_string(model),
                           trevalo::bench::WallTimes(5, 200, [&] { trevalo::SaveSettings(-1, host); }),
                           "ms");
  }
  return 0;
}
