// The traffic monitor under Wine: opened with F12, it fills its list as the scale's records
// come.
#include "wine/WineWindow.h"

namespace trevalo::test {
namespace {

using Monitor = WineWindow;

TEST_F(Monitor, OpensWithF12AndFillsAsRecordsCome) {
  StartSimulator({"--model", "3", "--weight", "0.125", "--price", "12.34", "--rate", "10"});
  StartProgram("[Device]\nModelIndex=3\n[Device3]\nSerialNum=5\n");
  ASSERT_TRUE(WaitForText(Control::Edit3, "1,54"));

  EXPECT_EQ(Probe("shown monitor"), "0");
  Probe("key " + Id(Control::Edit2) + " f12");
  ASSERT_EQ(ProbeRaw("window monitor 20000").rfind("ok", 0), 0u);
  auto count = [&] { return std::stoi("0" + Probe("count monitor:2001")); };
  const int first = count();
  EXPECT_TRUE(WaitFor([&] { return count() >= first + 5; })) << first << " " << count();

  EXPECT_EQ(ProbeRaw("nobox"), "ok none");
  CloseProgram();
}

}  // namespace
}  // namespace trevalo::test
