// The window on a display of 144 dpi (Wine's LogPixels): every place of the control table
// scaled by one and a half; and the end of the session (log-off), which must leave the
// settings written before it returns, as Windows may end the process right after.
#include "wine/WindowLayout.h"

namespace trevalo::test {
namespace {

class ScaledWindow : public WindowLayout {
 protected:
  // Before the probe starts: each program takes the DPI once, at its start.
  void SetUp() override {
    SetLogPixels(144);
    WindowLayout::SetUp();
  }
  void TearDown() override {
    WindowLayout::TearDown();
    SetLogPixels(96);
  }
  // Wine reads the display's DPI from here when a program starts.
  static void SetLogPixels(int dpi) {
    ChildProgram reg({"wine", "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t",
                      "REG_DWORD", "/d", std::to_string(dpi), "/f"},
                     "", "");
    ASSERT_EQ(reg.WaitForExit(60000), 0);
  }
};

TEST_F(ScaledWindow, PlacesScaleWithTheDpiAndTheSessionsEndSavesTheSettings) {
  StartSimulator({"--model", "3", "--weight", "0.125", "--price", "12.34", "--rate", "10"});
  StartProgram("[Device]\nModelIndex=3\n[Device3]\nSerialNum=5\nDataNeedSave=0\n");
  ASSERT_EQ(Probe("dpi"), "144");
  EXPECT_TRUE(WaitForText(Control::Edit3, "1,54"));
  CheckLayout();

  Probe("click " + Id(Control::chkSaveToFileReq));
  ASSERT_TRUE(WaitFor(
      [&] { return State(Control::chkSaveToFileReq).find("checked=1") != std::string::npos; }));
  EXPECT_EQ(Probe("endsession"), "query=1");
  // Written by the time the message returns: no waiting here.
  const std::string ini = ReadFileBytes(SettingsFile());
  EXPECT_NE(ini.find("[Device3]\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("DataNeedSave=1\r\n"), std::string::npos) << ini;
}

}  // namespace
}  // namespace trevalo::test
