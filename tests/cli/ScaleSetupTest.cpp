// The model's settings from the options: what each model lets be chosen, and the port.
#include <gtest/gtest.h>

#include <filesystem>

#include "ScaleSetup.h"
#include "core/AppPaths.h"
#include "settings/DeviceSettings.h"
#include "settings/Settings.h"
#include "support/TempDir.h"

namespace trevalo::cli {
namespace {

// The program's own settings file is looked for in a folder of the test's.
class ScaleSetup : public ::testing::Test {
 protected:
  void SetUp() override { SetExecutableDirectory(dir_.Path()); }
  void TearDown() override { SetExecutableDirectory("./"); }
  test::TempDir dir_;
};

ReadOptions For(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"--port", "p"};
  all.insert(all.end(), args.begin(), args.end());
  const ParseResult r = ParseCommandLine(all);
  EXPECT_EQ(r.error, "");
  return r.options;
}

TEST_F(ScaleSetup, StartsFromAFreshSettingsFileAndTakesTheOptions) {
  ASSERT_EQ(SetUpScale(For({"--model", "1"})), "");
  EXPECT_EQ(ModelIndex, 1);
  EXPECT_EQ(DeviceSettings.SerialBaudRate, kCbr9600);
  EXPECT_EQ(DeviceSettings.SerialByteSize, 7);
  EXPECT_EQ(DeviceSettings.SettingsMode, kModeRequest);
  EXPECT_TRUE(DeviceSettings.SettingsChkSum);
  EXPECT_FALSE(DeviceSettings.DataNeedSaveReq || DeviceSettings.DataNeedSaveCont);

  ASSERT_EQ(SetUpScale(For({"--model", "2", "--baud", "2400", "--data-bits", "8", "--parity",
                            "none", "--stop-bits", "1", "--mode", "continuous"})),
            "");
  EXPECT_EQ(ModelIndex, 2);
  EXPECT_EQ(DeviceSettings.SerialBaudRate, kCbr2400);
  EXPECT_EQ(DeviceSettings.SerialByteSize, 8);
  EXPECT_EQ(DeviceSettings.SerialParity, kNoParity);
  EXPECT_EQ(DeviceSettings.SerialStopBits, kOneStopBit);
  EXPECT_EQ(DeviceSettings.SettingsMode, kModeContinuous);
}

TEST_F(ScaleSetup, FixedLinesTakeOnlyTheirOwnSettings) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--model", "0", "--baud", "4800", "--data-bits", "8", "--parity", "even", "--stop-bits",
        "1"},
       ""},
      {{"--model", "3", "--baud", "9600"}, "ICS NT runs at 4800 baud only"},
      {{"--model", "5", "--data-bits", "7"}, "ICS AW runs with 8 data bits only"},
      {{"--model", "0", "--parity", "odd"}, "Mettler Toledo Tiger 15 runs with parity even only"},
      {{"--model", "3", "--stop-bits", "2"}, "ICS NT runs with 1 stop bit only"},
      {{"--model", "4", "--baud", "1200"}, ""},
      {{"--model", "4", "--parity", "even"}, "Mettler Toledo Tiger E runs with parity none only"},
      {{"--model", "4", "--mode", "request"},
       "--mode is for Mettler Toledo Wildcat and Kingbird only"},
      {{"--model", "2", "--checksum"}, "--checksum is for Mettler Toledo Wildcat only"},
      {{"--model", "1", "--baud", "1200", "--parity", "odd", "--stop-bits", "2"}, ""},
  };
  for (const auto& [args, error] : cases) EXPECT_EQ(SetUpScale(For(args)), error) << args[1];
}

TEST_F(ScaleSetup, EachModelTakesTheCommandsOfItsButtons) {
  const char* actions[] = {"tare", "zero", "clear", "price"};
  // Rows: models 0..5; columns: tare, zero, clear, price.
  const bool takes[6][4] = {{true, false, false, true},   {true, true, true, false},
                            {false, false, false, false}, {true, false, false, true},
                            {false, false, false, false}, {true, false, false, false}};
  for (int model = 0; model < 6; ++model) {
    for (int a = 0; a < 4; ++a) {
      std::vector<std::string> args = {"--model", std::to_string(model), actions[a]};
      if (a == 3) args.push_back("1");
      EXPECT_EQ(SetUpScale(For(args)).empty(), takes[model][a]) << model << " " << actions[a];
    }
  }
}

TEST_F(ScaleSetup, PortsByPathOrComNumber) {
  EXPECT_EQ(ResolvePort("/dev/ttyUSB0", ""), "/dev/ttyUSB0");
  EXPECT_EQ(ResolvePort("COM0", ""), "COM0");
  EXPECT_EQ(ResolvePort("COMX", ""), "COMX");
#ifdef _WIN32
  EXPECT_EQ(ResolvePort("com12", ""), "//./COM12");
#else
  EXPECT_EQ(ResolvePort("COM1", ""), "/dev/ttyS0");
  test::TempDir dir;
  const std::string ini = dir.File("Trevalo.ini");
  test::WriteFileBytes(ini, "[Ports]\r\nCOM3=/dev/ttyUSB0\r\n");
  EXPECT_EQ(ResolvePort("com3", ini), "/dev/ttyUSB0");
  EXPECT_EQ(ResolvePort("COM4", ini), "/dev/ttyS3");
  EXPECT_EQ(ResolvePort("COM3", dir.File("missing.ini")), "/dev/ttyS2");
#endif
}

// A scale set up in the window is read with the same line settings and output mode: from the
// model's section of --settings, or of the program's own file beside it; each option wins.
TEST_F(ScaleSetup, TheModelsSectionGivesTheLineAndTheOptionsOverrideIt) {
  const std::string section =
      "[Device1]\r\nSerialNum=5\r\nSerialBaudRate=CBR_2400\r\nSerialByteSize=8\r\n"
      "SerialParity=ODDPARITY\r\nSerialStopBits=ONESTOPBIT\r\nSettingsMode=CONTINUOUS\r\n"
      "SettingsChkSum=0\r\nDataNeedSaveReq=1\r\nDataNeedSaveCont=1\r\n";
  const std::string own = dir_.File("Trevalo.ini");
  const std::string other = dir_.File("other.ini");
  test::WriteFileBytes(other, section);

  // No file of its own: a fresh one's settings.
  ASSERT_EQ(SetUpScale(For({"--model", "1"})), "");
  EXPECT_EQ(DeviceSettings.SerialBaudRate, kCbr9600);
  EXPECT_EQ(DeviceSettings.SettingsMode, kModeRequest);

  for (const bool ownFile : {true, false}) {
    SCOPED_TRACE(ownFile ? "own file" : "--settings");
    if (ownFile) test::WriteFileBytes(own, section);
    const std::vector<std::string> file =
        ownFile ? std::vector<std::string>{} : std::vector<std::string>{"--settings", other};
    std::vector<std::string> args = {"--model", "1"};
    args.insert(args.end(), file.begin(), file.end());
    ASSERT_EQ(SetUpScale(For(args)), "");
    EXPECT_EQ(DeviceSettings.SerialBaudRate, kCbr2400);
    EXPECT_EQ(DeviceSettings.SerialByteSize, 8);
    EXPECT_EQ(DeviceSettings.SerialParity, kOddParity);
    EXPECT_EQ(DeviceSettings.SerialStopBits, kOneStopBit);
    EXPECT_EQ(DeviceSettings.SettingsMode, kModeContinuous);
    EXPECT_FALSE(DeviceSettings.SettingsChkSum);
    // The reader writes no results file, and takes the port from --port alone.
    EXPECT_FALSE(DeviceSettings.DataNeedSaveReq || DeviceSettings.DataNeedSaveCont);
    EXPECT_EQ(DeviceSettings.SerialNum, 1);

    args.insert(args.end(),
                {"--baud", "4800", "--parity", "even", "--mode", "request", "--checksum"});
    ASSERT_EQ(SetUpScale(For(args)), "");
    EXPECT_EQ(DeviceSettings.SerialBaudRate, kCbr4800);
    EXPECT_EQ(DeviceSettings.SerialParity, kEvenParity);
    EXPECT_EQ(DeviceSettings.SerialByteSize, 8);
    EXPECT_EQ(DeviceSettings.SettingsMode, kModeRequest);
    EXPECT_TRUE(DeviceSettings.SettingsChkSum);
  }
  // A fixed-line model keeps its line whatever the file says.
  test::WriteFileBytes(own, "[Device3]\r\nSerialBaudRate=CBR_9600\r\n");
  ASSERT_EQ(SetUpScale(For({"--model", "3"})), "");
  EXPECT_EQ(DeviceSettings.SerialBaudRate, DefaultDeviceSettings(3).SerialBaudRate);

  // A named file must be there and readable; the program's own must be readable if there.
  EXPECT_EQ(SetUpScale(For({"--model", "1", "--settings", dir_.File("missing.ini")})),
            "no settings file " + dir_.File("missing.ini"));
  std::filesystem::remove(own);
  std::filesystem::create_directory(own);
  EXPECT_EQ(
      SetUpScale(For({"--model", "1"})).rfind("cannot read the settings file " + own + ": ", 0),
      0u);
}

// The port as the window would name it in traces and messages.
TEST_F(ScaleSetup, ThePortsNumberAsTheWindowNamesIt) {
  const std::string ini = dir_.File("Trevalo.ini");
  test::WriteFileBytes(ini, "[Ports]\r\nCOM4=/dev/pts/77\r\n");
  EXPECT_EQ(PortNumberOf("com7", ini), 7);
#ifndef _WIN32
  EXPECT_EQ(PortNumberOf("/dev/pts/77", ini), 4);
  EXPECT_EQ(PortNumberOf("/dev/ttyS2", ini), 3);
  EXPECT_EQ(PortNumberOf("/dev/pts/78", ini), 0);
#endif
}

}  // namespace
}  // namespace trevalo::cli
