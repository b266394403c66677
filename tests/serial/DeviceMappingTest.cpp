/*
 * Checks how MapDevicePath turns a //./COMn port path into a device path. With no settings file
 * COMn becomes /dev/ttyS(n-1); a key in the ports section of Trevalo.ini in the executable
 * directory overrides that. The fixture points the executable directory at a fresh temporary
 * directory in SetUp, so each test starts with no settings file unless it writes one.
 */
#include "serial/posix/DeviceMapping.h"

#include <gtest/gtest.h>

#include "core/AppPaths.h"
#include "support/TempDir.h"

namespace trevalo {
namespace {

class DeviceMappingTest : public ::testing::Test {
 protected:
  void SetUp() override { SetExecutableDirectory(dir.Path()); }
  // Restoring the executable directory keeps later tests from looking for the settings file in
  // this fixture's directory.
  void TearDown() override { SetExecutableDirectory("./"); }
  void WriteIni(const std::string& text) { test::WriteFileBytes(dir.File("Trevalo.ini"), text); }

  test::TempDir dir;
};

TEST_F(DeviceMappingTest, WithoutASettingsFileThePortIsTtySOneLower) {
  EXPECT_EQ(MapDevicePath("//./COM1"), "/dev/ttyS0");
  EXPECT_EQ(MapDevicePath("//./COM7"), "/dev/ttyS6");
  EXPECT_EQ(MapDevicePath("//./COM12"), "/dev/ttyS11");
  EXPECT_EQ(MapDevicePath("//./COM32"), "/dev/ttyS31");
  EXPECT_FALSE(test::FileExists(dir.File("Trevalo.ini"))) << "a lookup creates nothing";
}

TEST_F(DeviceMappingTest, PortsSectionNamesTheDeviceWithoutRegardToCase) {
  WriteIni(
      "[Device]\r\nModelIndex=1\r\n"
      "[ports]\r\n"
      "com3=/dev/ttyUSB0\r\n"
      "COM12 = /dev/ttyACM1 \r\n"
      "Com4=\"/dev/serial/by-id/usb-scale\"\r\n"
      "COM5=\r\n"
      "COM6x=/dev/wrong\r\n");
  EXPECT_EQ(MapDevicePath("//./COM3"), "/dev/ttyUSB0");
  EXPECT_EQ(MapDevicePath("//./COM12"), "/dev/ttyACM1");
  EXPECT_EQ(MapDevicePath("//./COM4"), "/dev/serial/by-id/usb-scale");
  // An empty value maps nothing; neither does a key that only starts like one.
  EXPECT_EQ(MapDevicePath("//./COM5"), "/dev/ttyS4");
  // COM6x does not match the key COM6, so COM6 falls back to ttyS5 like any unmapped port.
  EXPECT_EQ(MapDevicePath("//./COM6"), "/dev/ttyS5");
  // A key of another section is no mapping.
  WriteIni("[Device]\r\nCOM2=/dev/ttyUSB9\r\n");
  EXPECT_EQ(MapDevicePath("//./COM2"), "/dev/ttyS1");
}

TEST_F(DeviceMappingTest, TheFileIsReadAtEachLookup) {
  WriteIni("[Ports]\nCOM7=/dev/ttyUSB0\n");
  EXPECT_EQ(MapDevicePath("//./COM7"), "/dev/ttyUSB0");
  WriteIni("[Ports]\nCOM7=/dev/ttyUSB1\n");
  EXPECT_EQ(MapDevicePath("//./COM7"), "/dev/ttyUSB1");
}

TEST_F(DeviceMappingTest, ExplicitFileAndPathsThatNameNoPort) {
  const std::string other = dir.File("other.ini");
  test::WriteFileBytes(other, "[Ports]\nCOM2=/dev/ttyUSB2\n");
  // The second argument names the settings file to read in place of the one in the executable
  // directory.
  EXPECT_EQ(MapDevicePath("//./COM2", other), "/dev/ttyUSB2");

  // Each of these yields an empty string. The prefix must be exactly //./COM in upper case,
  // followed only by a positive decimal number, so an empty tail, zero, a sign, a letter, a
  // trailing space, a bare name, a POSIX path and 99999999999 all fail.
  for (const char* bad : {"", "//./COM", "//./COM0", "//./COM-1", "//./COMx", "//./COM3 ", "COM3",
                          "/dev/ttyS0", "//./com3", "//./COM99999999999"}) {
    EXPECT_EQ(MapDevicePath(bad, other), "") << bad;
  }
}

}  // namespace
}  // namespace trevalo
