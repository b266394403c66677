// The device picker's list on a fake sysfs and /dev tree: the rows and their words, the pick,
// a console marked, and the list following devices as they come and go.
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeToolViews.h"
#include "core/AppPaths.h"
#include "form/PickerLogic.h"
#include "support/FakeDeviceTree.h"
#include "support/TempDir.h"

namespace trevalo::test {
namespace {

class PickerListTest : public ::testing::Test {
 protected:
  PickerListTest() {
    SetExecutableDirectory(dir_.Path());
    const auto ftdi = fake_.Usb("1-1", "0403", "6001", "FTDI", "FT232R USB UART", "A50285BI");
    fake_.Tty("ttyUSB0", ftdi / "1-1:1.0" / "ttyUSB0");
    fake_.ById(kById, "ttyUSB0");
    fake_.Tty("ttyS0", fake_.Dir("sys/devices/platform/serial8250/tty/ttyS0"), "4");
    SystemDeviceTree() = fake_.Tree();
  }
  ~PickerListTest() override { SystemDeviceTree() = DeviceTree{}; }
  std::string ById() const { return fake_.File(std::string("dev/serial/by-id/") + kById); }
  std::string TtyS0() const { return fake_.File("dev/ttyS0"); }

  static constexpr const char* kById = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  TempDir dir_;
  FakeDeviceTree fake_;
  FakePickerView view_;
};

TEST_F(PickerListTest, RowsSayWhatEachDeviceIsAndWhichPortLeadsThere) {
  WriteFileBytes(dir_.File("Trevalo.ini"), "[Ports]\r\nCOM3=" + ById() + "\r\n");
  PickerLogic picker(view_, 3);
  const std::vector<PickerRow> expected = {
      {TtyS0(), "встроенный порт", ""},
      {ById(), "FTDI FT232R USB UART, A50285BI", "COM3"},
  };
  EXPECT_EQ(view_.rows, expected);
  EXPECT_EQ(view_.selected, -1);

  picker.RowPicked(1);
  EXPECT_EQ(view_.At(PickerControl::kPath).text, ById());
  EXPECT_TRUE(view_.At(PickerControl::kOk).enabled);
  EXPECT_EQ(picker.ChosenPath(), ById());
  picker.RowPicked(5);  // no such row
  EXPECT_EQ(picker.ChosenPath(), ById());
}

TEST_F(PickerListTest, AConsoleIsMarked) {
  fake_.TtyAttribute("console", "active", "tty0 ttyS0");
  PickerLogic picker(view_, 1);
  ASSERT_EQ(view_.rows.size(), 2u);
  EXPECT_EQ(view_.rows[0].description, "системная консоль");
}

TEST_F(PickerListTest, TheListFollowsDevicesAndTheChoiceStaysSelected) {
  PickerLogic picker(view_, 1);
  picker.RowPicked(1);
  // Nothing changed: the list is not made anew (a selection or a scroll stays put).
  picker.RefreshDue();
  EXPECT_EQ(view_.rowsSet, 1);

  const auto cdc = fake_.Usb("1-2", "1a86", "7523", "", "Scale CDC", "");
  fake_.Tty("ttyACM0", cdc / "1-2:1.0");
  picker.RefreshDue();
  ASSERT_EQ(view_.rows.size(), 3u);
  EXPECT_EQ(view_.rows[0].description, "Scale CDC");
  ASSERT_EQ(view_.selected, 2);
  EXPECT_EQ(view_.rows[2].path, ById());

  fake_.Remove("ttyS0");
  picker.RefreshDue();
  ASSERT_EQ(view_.rows.size(), 2u);
  EXPECT_EQ(view_.rows[static_cast<std::size_t>(view_.selected)].path, ById());
}

}  // namespace
}  // namespace trevalo::test
