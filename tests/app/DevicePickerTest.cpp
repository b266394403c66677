// The device picker's Qt dialog on a fake device tree whose adapter is a real pseudo-terminal:
// what only the toolkit shows (its rows, its buttons and its field wired to PickerLogic), and
// the pick taken end to end: the mapping written and the port reopened on the device. The
// picker's behaviour is tested in tests/form.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "AppFixture.h"
#include "app/LinkStatusLine.h"
#include "app/devices/DevicePicker.h"
#include "serial/DeviceList.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"
#include "support/FakeDeviceTree.h"
#include "support/PseudoTerminal.h"

namespace trevalo::test {
namespace {

class DevicePickerTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    UninstallFakeSerial();  // the real backend, on the pseudo-terminal
    const auto ftdi = fake.Usb("1-1", "0403", "6001", "FTDI", "FT232R USB UART", "A50285BI");
    fake.Tty("ttyUSB0", ftdi / "1-1:1.0" / "ttyUSB0", {}, pty.Path());
    fake.ById(kById, "ttyUSB0");
    fake.Tty("ttyS0", fake.Dir("sys/devices/platform/serial8250/tty/ttyS0"), "4");
    SystemDeviceTree() = fake.Tree();
  }
  void TearDown() override {
    SystemDeviceTree() = DeviceTree{};
    AppTest::TearDown();
  }
  std::string ById() const { return fake.File(std::string("dev/serial/by-id/") + kById); }
  static QString Row(const QTreeWidget* list, int row) {
    const QTreeWidgetItem* item = list->topLevelItem(row);
    return item->text(0) + "|" + item->text(1) + "|" + item->text(2);
  }

  static constexpr const char* kById = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  PseudoTerminal pty;
  FakeDeviceTree fake;
};

TEST_F(DevicePickerTest, TheDialogShowsTheRowsAndItsButtonsAndFieldFollowTheLogic) {
  WriteSettings("[Device]\r\nModelIndex=1\r\n[Device1]\r\nSerialNum=3\r\n");
  Start();
  DevicePicker picker(3);
  EXPECT_EQ(picker.windowTitle(), QString::fromUtf8("Выбрать устройство"));
  QTreeWidget* list = picker.List();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(Row(list, 0), QString::fromStdString(fake.File("dev/ttyS0")) +
                              QString::fromUtf8("|встроенный порт|"));
  EXPECT_EQ(Row(list, 1),
            QString::fromStdString(ById()) + QString::fromUtf8("|FTDI FT232R USB UART, A50285BI|"));
  QWidget* ok = picker.Widget(PickerControl::kOk);
  EXPECT_EQ(static_cast<QPushButton*>(ok)->text(), QString::fromUtf8("Выбрать"));
  EXPECT_FALSE(ok->isEnabled());
  // A row picked puts its path in the field.
  list->topLevelItem(1)->setSelected(true);
  EXPECT_TRUE(ok->isEnabled());
  auto* path = static_cast<QLineEdit*>(picker.Widget(PickerControl::kPath));
  EXPECT_EQ(path->text().toStdString(), ById());
  // A path typed is the choice.
  path->clear();
  QTest::keyClicks(path, QString::fromStdString(pty.Path()));
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_EQ(picker.Logic().ChosenPath(), pty.Path());
  // The dialog looks again by itself, about once a second.
  fake.Remove("ttyS0");
  QTRY_COMPARE_WITH_TIMEOUT(list->topLevelItemCount(), 1, 5000);
  // Its button ends it with the choice.
  QTimer::singleShot(0, ok, [ok] { static_cast<QPushButton*>(ok)->click(); });
  EXPECT_EQ(picker.exec(), QDialog::Accepted);
}

TEST_F(DevicePickerTest, PickingAnAdapterMapsTheSelectedPortToItAndReopens) {
  // Model 1 on COM3, which leads nowhere at first.
  WriteSettings("[Device]\r\nModelIndex=1\r\n[Device1]\r\nSerialNum=3\r\n[Ports]\r\nCOM3=" +
                dir_.File("nothing") + "\r\n");
  TForm1& form = Start();
  messages_.clear();
  ASSERT_FALSE(PortHandle && PortHandle->IsOpen());
  EXPECT_EQ(form.Get<QPushButton>(Control::btnChooseDevice)->text(),
            QString::fromUtf8("Выбрать устройство…"));
  EXPECT_EQ(form.Get<QPushButton>(Control::btnChooseDevice)->parentWidget(),
            form.Get<QWidget>(Control::TabSheet3));

  form.Logic().ApplyDeviceChoice(ById());
  EXPECT_TRUE(messages_.empty()) << messages_[0];
  EXPECT_NE(SettingsText().find("COM3=" + ById() + "\r\n"), std::string::npos) << SettingsText();
  ASSERT_TRUE(PortHandle && PortHandle->IsOpen());
  EXPECT_EQ(form.Get<QComboBox>(Control::cmbCOM)->currentIndex(), 2);
  TxBuffer[0] = 'P';
  WritePort(1);
  EXPECT_EQ(pty.Receive(1), "P");

  // The list now says which port leads to the adapter.
  DevicePicker again(3);
  ASSERT_EQ(again.List()->topLevelItemCount(), 2);
  EXPECT_EQ(again.List()->topLevelItem(1)->text(2), "COM3");
}

TEST_F(DevicePickerTest, TheLinkStateLineSaysWhatTheDeviceBehindThePortIs) {
  fake.Tty("ttyS1", fake.Dir("sys/devices/platform/serial8250/tty/ttyS1"), "0");
  const struct {
    int port;
    std::string device;
    const char* description;
  } cases[] = {
      {2, ById(), "FTDI FT232R USB UART, A50285BI"},
      {3, fake.File("dev/ttyS0"), "встроенный порт"},
      {4, fake.File("dev/ttyS1"), "нет устройства"},  // a ttyS without a chip
      {5, dir_.File("nothing"), "нет устройства"},
  };
  std::string ports;
  for (const auto& c : cases) ports += "COM" + std::to_string(c.port) + "=" + c.device + "\r\n";
  WriteSettings("[Device]\r\nModelIndex=1\r\n[Device1]\r\nSerialNum=1\r\n[Ports]\r\n" + ports);
  TForm1& form = Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    Pick(form.Get<QComboBox>(Control::cmbCOM), c.port - 1);
    // The whole rows are in the tip; the shown first row is cut to fit.
    const std::string rows =
        form.Get<LinkStatusLine>(Control::lblLinkState)->toolTip().toStdString();
    EXPECT_EQ(rows.substr(0, rows.find('\n')),
              "COM" + std::to_string(c.port) + ": " + c.device + " (" + c.description + ")");
  }
}

}  // namespace
}  // namespace trevalo::test
