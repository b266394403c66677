// The model's settings from the options: what each model lets be chosen, and the port.
#include <gtest/gtest.h>

#include "ScaleSetup.h"
#include "settings/DeviceSettings.h"
#include "support/TempDir.h"

namespace trevalo::cli {
namespace {

ReadOptions For(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"--port", "p"};
  all.insert(all.end(), args.begin(), args.end());
  const ParseResult r = ParseCommandLine(all);
  EXPECT_EQ(r.error, "");
  return r.options;
}

TEST(ScaleSetup, StartsFromAFreshSettingsFileAndTakesTheOptions) {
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

TEST(ScaleSetup, FixedLinesTakeOnlyTheirOwnSettings) {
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

TEST(ScaleSetup, EachModelTakesTheCommandsOfItsButtons) {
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

TEST(ScaleSetup, PortsByPathOrComNumber) {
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

}  // namespace
}  // namespace trevalo::cli
