// The end of the session (log-off) must leave the settings written before the message returns:
// Windows may end the process right after it.
#include "wine/WineWindow.h"

namespace trevalo::test {
namespace {

using SessionEnd = WineWindow;

TEST_F(SessionEnd, LeavesTheSettingsWrittenBeforeItReturns) {
  StartSimulator({"--model", "3", "--weight", "0.125", "--price", "12.34", "--rate", "10"});
  StartProgram("[Device]\nModelIndex=3\n[Device3]\nSerialNum=5\nDataNeedSave=0\n");
  ASSERT_TRUE(WaitForText(Control::Edit3, "1,54"));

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
