// The main window's frame and keys under Wine: an ordinary sizeable window, as on Linux, whose
// controls keep their places at any size; and Alt+Enter in the price field sends the price as
// Enter does (Windows gives it as a system key).
#include <sstream>

#include "wine/WindowLayout.h"

namespace trevalo::test {
namespace {

using WindowFrame = WindowLayout;

TEST_F(WindowFrame, IsSizeableAndItsControlsKeepTheirPlaces) {
  StartSimulator({"--model", "0", "--weight", "0.125", "--price", "12.34"});
  StartProgram("[Device]\nModelIndex=0\n[Device0]\nSerialNum=5\n");
  EXPECT_EQ(Probe("frame main"), "sizeable=1 maximize=1");
  std::istringstream before(Probe("screenrect main"));
  int left = 0, top = 0, width = 0, height = 0;
  before >> left >> top >> width >> height;
  for (const auto& [w, h] : {std::pair{width + 240, height + 120}, std::pair{width - 60, height}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Probe("resize main " + std::to_string(w) + " " + std::to_string(h));
    EXPECT_TRUE(WaitFor([&] {
      std::istringstream now(Probe("screenrect main"));
      int l = 0, t = 0, nowWidth = 0, nowHeight = 0;
      now >> l >> t >> nowWidth >> nowHeight;
      return nowWidth == w && nowHeight == h;
    })) << Probe("screenrect main");
    CheckLayout();
  }
  CloseProgram();
}

TEST_F(WindowFrame, AltEnterInThePriceFieldSendsThePrice) {
  StartSimulator({"--model", "0", "--weight", "0.125", "--price", "12.34"});
  StartProgram("[Device]\nModelIndex=0\n[Device0]\nSerialNum=5\n");
  ASSERT_TRUE(WaitForText(Control::Edit2, "12,34"));
  Probe("settext " + Id(Control::Edit2) + " 5,5");
  Probe("key " + Id(Control::Edit2) + " altenter");
  EXPECT_TRUE(WaitFor([&] {
    return SimLog().find("price transfer: price 5.50") != std::string::npos;
  })) << SimLog();
  EXPECT_TRUE(WaitForText(Control::Edit2, "5,50"));
  EXPECT_EQ(ProbeRaw("nobox"), "ok none");
  CloseProgram();
}

}  // namespace
}  // namespace trevalo::test
