// The serial devices of a fake sysfs and /dev tree in a temporary folder, and what the window
// says each is.
#include "serial/DeviceList.h"

#include <gtest/gtest.h>

#include "form/DeviceWords.h"
#include "serial/DeviceIdentity.h"
#include "support/FakeDeviceTree.h"
#include "support/PseudoTerminal.h"

namespace trevalo {
namespace {

class DeviceListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An FTDI adapter: the USB device with its names, its interface, the tty below that.
    const auto ftdi = fake.Usb("1-1", "0403", "6001", "FTDI", "FT232R USB UART", "A50285BI");
    fake.Tty("ttyUSB0", ftdi / "1-1:1.0" / "ttyUSB0");
    fake.ById(kById, "ttyUSB0");
    // A CDC scale that gives only its product name.
    const auto cdc = fake.Usb("1-2", "1a86", "7523", "", "Scale CDC", "");
    fake.Tty("ttyACM0", cdc / "1-2:1.0");
    // A UART on the board, and a ttyS the driver made without a chip behind it.
    fake.Tty("ttyS0", fake.Dir("sys/devices/platform/serial8250/tty/ttyS0"), "4");
    fake.Tty("ttyS1", fake.Dir("sys/devices/platform/serial8250/tty/ttyS1"), "0");
    // A node left without its sysfs entry, a terminal that is no serial port, and a by-id link
    // of an adapter that is gone.
    fake.Node("ttyUSB1");
    fake.Node("tty0");
    fake.ById("usb-gone-if00-port0", "ttyUSB7");
  }

  static constexpr const char* kById = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  std::string ById() const { return fake.File(std::string("dev/serial/by-id/") + kById); }

  test::FakeDeviceTree fake;
};

TEST_F(DeviceListTest, ListsAdaptersByTheirStableNameAndOnlyUartsAmongTtyS) {
  const auto devices = ListSerialDevices(fake.Tree());
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0].path, fake.File("dev/ttyACM0"));
  EXPECT_EQ(DeviceDescription(devices[0].facts), "Scale CDC");
  EXPECT_EQ(devices[1].path, fake.File("dev/ttyS0"));
  EXPECT_EQ(DeviceDescription(devices[1].facts), "встроенный порт");
  EXPECT_EQ(devices[2].path, ById());
  EXPECT_EQ(devices[2].kernelName, "ttyUSB0");
  EXPECT_EQ(DeviceDescription(devices[2].facts), "FTDI FT232R USB UART, A50285BI");
}

TEST_F(DeviceListTest, DescribesWhatIsBehindAPath) {
  const auto& tree = fake.Tree();
  EXPECT_EQ(DescribeDevice(ById(), tree), "FTDI FT232R USB UART, A50285BI");
  EXPECT_EQ(DescribeDevice(fake.File("dev/ttyUSB0"), tree), "FTDI FT232R USB UART, A50285BI");
  EXPECT_EQ(DescribeDevice(fake.File("dev/ttyS0"), tree), "встроенный порт");
  EXPECT_EQ(DescribeDevice(fake.File("dev/ttyS1"), tree), "нет устройства");
  EXPECT_EQ(DescribeDevice(fake.File("dev/ttyUSB9"), tree), "нет устройства");
  EXPECT_EQ(DescribeDevice(fake.File("dev/serial/by-id/usb-gone-if00-port0"), tree),
            "нет устройства");
  EXPECT_EQ(DescribeDevice(fake.File("dev/tty0"), tree), "");
  test::PseudoTerminal pty;
  EXPECT_EQ(DescribeDevice(pty.Path(), tree), "псевдотерминал");
  // A tty that sysfs knows is described by sysfs, whatever its node leads to (the app tests'
  // adapters lead to pseudo-terminals); a link of one's own leads to what it names.
  const auto other = fake.Usb("1-5", "0403", "6015", "FTDI", "FT230X Basic UART", "DK0B1");
  fake.Tty("ttyUSB3", other / "1-5:1.0" / "ttyUSB3", {}, pty.Path());
  EXPECT_EQ(DescribeDevice(fake.File("dev/ttyUSB3"), tree), "FTDI FT230X Basic UART, DK0B1");
  fake.Node("scale", fake.File("dev/ttyS0"));
  EXPECT_EQ(DescribeDevice(fake.File("dev/scale"), tree), "встроенный порт");
  // The machine's own names are looked up in the tree, which stands for the machine.
  EXPECT_EQ(DescribeDevice("/dev/ttyS0", tree), "встроенный порт");
  EXPECT_EQ(DescribeDevice("/dev/ttyS1", tree), "нет устройства");
  EXPECT_EQ(DescribeDevice("/dev/ttyUSB5", tree), "нет устройства");
}

TEST_F(DeviceListTest, AnAdapterWithoutNamesIsKnownByItsIdsAndNumbersSortAsNumbers) {
  const auto bare = fake.Usb("1-3", "067b", "2303", "", "", "");
  fake.Tty("ttyUSB10", bare / "1-3:1.0" / "ttyUSB10");
  EXPECT_EQ(DescribeDevice(fake.File("dev/ttyUSB10"), fake.Tree()), "USB 067b:2303");
  const auto bare2 = fake.Usb("1-4", "067b", "2303", "", "", "");
  fake.Tty("ttyUSB2", bare2 / "1-4:1.0" / "ttyUSB2");
  const auto devices = ListSerialDevices(fake.Tree());
  ASSERT_EQ(devices.size(), 5u);
  EXPECT_EQ(devices[2].kernelName, "ttyUSB0");
  EXPECT_EQ(devices[3].kernelName, "ttyUSB2");
  EXPECT_EQ(devices[4].kernelName, "ttyUSB10");
}

TEST_F(DeviceListTest, TheFactsOfAnAdapter) {
  const DeviceFacts facts = LookUpDevice(ById(), fake.Tree());
  EXPECT_EQ(facts.kind, DeviceKind::kUsb);
  EXPECT_TRUE(facts.usbFound);
  EXPECT_EQ(facts.usbVendor, "FTDI");
  EXPECT_EQ(facts.usbProduct, "FT232R USB UART");
  EXPECT_EQ(facts.usbVendorId, "0403");
  EXPECT_EQ(facts.usbProductId, "6001");
  EXPECT_EQ(facts.serialNumber, "A50285BI");
  EXPECT_EQ(LookUpDevice(fake.File("dev/ttyS1"), fake.Tree()).kind, DeviceKind::kAbsent);
}

TEST_F(DeviceListTest, FindsThePortsThatLeadToADevice) {
  const std::string ini = fake.File("Trevalo.ini");
  test::WriteFileBytes(ini, "[Ports]\r\nCOM3=" + ById() + "\r\nCOM5=" + fake.File("dev/ttyUSB0") +
                                "\r\nCOM7=" + fake.File("dev/ttyS0") + "\r\n");
  EXPECT_EQ(PortsLeadingTo(ById(), ini), (std::vector<int>{3, 5}));
  EXPECT_EQ(PortsLeadingTo(fake.File("dev/ttyS0"), ini), (std::vector<int>{7}));
  EXPECT_EQ(PortsLeadingTo(fake.File("dev/ttyACM0"), ini), std::vector<int>{});
}

// The reconnect takes back only the port's own device.
TEST_F(DeviceListTest, TheSameDeviceIsToldFromAStrangerUnderItsName) {
  const auto& tree = fake.Tree();
  const std::string usb0 = fake.File("dev/ttyUSB0");
  const DeviceIdentity adapter = IdentityOf(usb0, tree);
  const DeviceIdentity byId = IdentityOf(ById(), tree);
  EXPECT_TRUE(byId.namedByLink);
  // Unplugged; then another adapter of the same make but another serial number gets ttyUSB0.
  fake.Remove("ttyUSB0");
  const auto other = fake.Usb("1-3", "0403", "6001", "FTDI", "FT232R USB UART", "B7");
  fake.Tty("ttyUSB0", other / "1-3:1.0" / "ttyUSB0");
  EXPECT_FALSE(SameDevice(adapter, IdentityOf(usb0, tree)));
  // A by-id name is its device's own; a new mapping names the device anew.
  EXPECT_TRUE(SameDevice(byId, IdentityOf(ById(), tree)));
  EXPECT_TRUE(SameDevice(IdentityOf(fake.File("dev/ttyACM0"), tree), IdentityOf(usb0, tree)));
  // The first adapter back under its name; a built-in port; nothing there at all.
  fake.Remove("ttyUSB0");
  const auto back = fake.Usb("1-4", "0403", "6001", "FTDI", "FT232R USB UART", "A50285BI");
  fake.Tty("ttyUSB0", back / "1-4:1.0" / "ttyUSB0");
  EXPECT_TRUE(SameDevice(adapter, IdentityOf(usb0, tree)));
  const std::string ttyS0 = fake.File("dev/ttyS0");
  EXPECT_TRUE(SameDevice(IdentityOf(ttyS0, tree), IdentityOf(ttyS0, tree)));
  EXPECT_TRUE(SameDevice(adapter, IdentityOf(fake.File("dev/ttyUSB9"), tree)));

  // A pseudo-terminal that went away never comes back: its number is another program's now.
  std::string path;
  DeviceIdentity terminal;
  {
    test::PseudoTerminal first;
    path = first.Path();
    terminal = IdentityOf(path);
    EXPECT_EQ(terminal.kind, DeviceKind::kPseudoTerminal);
  }
  test::PseudoTerminal stranger;
  if (stranger.Path() == path) {
    EXPECT_FALSE(SameDevice(terminal, IdentityOf(path)));
  }
  DeviceIdentity renamed = terminal;
  renamed.named = stranger.Path() + "-mapped-anew";
  EXPECT_TRUE(SameDevice(renamed, IdentityOf(stranger.Path())));
  EXPECT_FALSE(SameDevice(terminal, terminal)) << "the same name, a pseudo-terminal";
}

}  // namespace
}  // namespace trevalo
