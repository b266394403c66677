// The device picker's behaviour on a recording view, whatever the system's devices: the typed
// path, the button that takes it, the end of the dialog, the words of its rows.
#include "form/PickerLogic.h"

#include <gtest/gtest.h>

#include "FakeToolViews.h"
#include "core/AppPaths.h"
#include "support/TempDir.h"

namespace trevalo::test {
namespace {

class PickerLogicTest : public ::testing::Test {
 protected:
  PickerLogicTest() { SetExecutableDirectory(dir_.Path()); }
  TempDir dir_;
  FakePickerView view_;
};

TEST_F(PickerLogicTest, ATypedPathIsTheChoiceAndTheButtonFollowsIt) {
  PickerLogic picker(view_, 3);
  EXPECT_EQ(view_.At(PickerControl::kOk).text, "Выбрать");
  EXPECT_EQ(view_.At(PickerControl::kCancel).text, "Отмена");
  EXPECT_EQ(view_.At(PickerControl::kPathLabel).text, "Путь:");
#ifdef _WIN32
  EXPECT_EQ(view_.At(PickerControl::kHint).text,
            "Порты, которые есть в системе. Выбранный станет портом программы.");
#else
  EXPECT_EQ(view_.At(PickerControl::kHint).text,
            "Последовательные устройства. Выбранное будет открываться как COM3.");
#endif
  EXPECT_EQ(view_.timer, PickerLogic::kRefreshMillis);
  EXPECT_EQ(view_.rowsSet, 1);
  EXPECT_FALSE(view_.At(PickerControl::kOk).enabled);

  // Blanks are no path; the button does nothing without one.
  view_.At(PickerControl::kPath).text = "  \t";
  picker.PathEdited();
  EXPECT_FALSE(view_.At(PickerControl::kOk).enabled);
  picker.Accept();
  EXPECT_TRUE(view_.finished.empty());

  view_.At(PickerControl::kPath).text = " /dev/pts/7 ";
  picker.PathEdited();
  EXPECT_TRUE(view_.At(PickerControl::kOk).enabled);
  EXPECT_EQ(picker.ChosenPath(), "/dev/pts/7");
  picker.Accept();
  picker.Cancel();  // the dialog has ended: once
  EXPECT_EQ(view_.finished, std::vector<bool>{true});
}

TEST_F(PickerLogicTest, CancelEndsWithoutAChoiceAndTheListIsLeftAloneAfterwards) {
  PickerLogic picker(view_, 1);
  picker.Cancel();
  EXPECT_EQ(view_.finished, std::vector<bool>{false});
  const int listed = view_.rowsSet;
  picker.RefreshDue();
  EXPECT_EQ(view_.rowsSet, listed);
}

TEST_F(PickerLogicTest, EachRowSaysWhatTheDeviceIsAndWhichPortsLeadThere) {
  PickerLogic picker(view_, 1);
  // Whatever this system has: on Windows every port's column names the port itself.
  for (const PickerRow& row : picker.Rows()) {
    SCOPED_TRACE(row.path);
#ifdef _WIN32
    EXPECT_EQ(row.ports, row.path);
#endif
  }
  EXPECT_EQ(view_.rows, picker.Rows());

  EXPECT_EQ(PickerLogic::PortsText({}), "");
  EXPECT_EQ(PickerLogic::PortsText({3}), "COM3");
  EXPECT_EQ(PickerLogic::PortsText({3, 12}), "COM3, COM12");
  DeviceFacts console;
  console.kind = DeviceKind::kUart;
  console.console = true;
  EXPECT_EQ(PickerLogic::DescriptionOf(console), "системная консоль");
  console.console = false;
  EXPECT_EQ(PickerLogic::DescriptionOf(console), "встроенный порт");
  DeviceFacts windows;
  windows.kind = DeviceKind::kWindowsPort;
  windows.friendlyName = "USB Serial Port (COM3)";
  EXPECT_EQ(PickerLogic::DescriptionOf(windows), "USB Serial Port (COM3)");
}

}  // namespace
}  // namespace trevalo::test
