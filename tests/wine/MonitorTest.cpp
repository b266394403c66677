// The port page's two tools under Wine: the traffic monitor, opened with F12, fills its list
// as the scale's records come; the device picker opens from its button and goes with Отмена
// while the records keep coming, leaving the port as it was.
#include "wine/WineWindow.h"

namespace trevalo::test {
namespace {

using Monitor = WineWindow;

TEST_F(Monitor, FillsAsRecordsComeAndThePickerCancelsMeanwhile) {
  StartSimulator({"--model", "3", "--weight", "0.125", "--price", "12.34", "--rate", "10"});
  StartProgram("[Device]\nModelIndex=3\n[Device3]\nSerialNum=5\n");
  ASSERT_TRUE(WaitForText(Control::Edit3, "1,54"));

  EXPECT_EQ(Probe("shown monitor"), "0");
  Probe("key " + Id(Control::Edit2) + " f12");
  ASSERT_EQ(ProbeRaw("window monitor 20000").rfind("ok", 0), 0u);
  auto count = [&] { return std::stoi("0" + Probe("count monitor:2001")); };
  const int first = count();
  EXPECT_TRUE(WaitFor([&] { return count() >= first + 5; })) << first << " " << count();

  Probe("tab " + Id(Control::PageControl1) + " 2");
  Probe("click " + Id(Control::btnChooseDevice));
  ASSERT_EQ(ProbeRaw("window picker 20000").rfind("ok", 0), 0u);
  // Its list has the keyboard once the picker runs its own loop.
  EXPECT_TRUE(WaitFor([&] { return Probe("focus") == "3002"; })) << Probe("focus");
  Probe("command picker:2");
  EXPECT_TRUE(WaitFor([&] { return Probe("shown picker") == "0"; }));
  EXPECT_EQ(Text(Control::cmbCOM), "COM5");

  EXPECT_EQ(ProbeRaw("nobox"), "ok none");
  CloseProgram();
}

}  // namespace
}  // namespace trevalo::test
