// Commands typed on the simulator's standard input.
#include <gtest/gtest.h>

#include <string>

#include "CommandInterpreter.h"

namespace scalesim {
namespace {

Amount A(const char* text) {
  return *ParseAmount(text);
}

class SimCommandTest : public ::testing::Test {
 protected:
  std::string Run(const std::string& line) { return ExecuteCommand(scale, line, 0).text; }
  Scale scale{DefaultState(ScaleModel::Wildcat)};
  ScaleState& s = scale.State();
};

TEST_F(SimCommandTest, SettersChangeTheStateAndSayWhatItNowHolds) {
  EXPECT_EQ(Run("weight 2,5"), "ok: weight 2.500");
  EXPECT_EQ(s.gross, A("2.5"));
  EXPECT_EQ(Run("tare"), "ok: tare 2.500");
  EXPECT_EQ(s.tare, A("2.5"));
  EXPECT_EQ(Run("tare 0.1"), "ok: tare 0.100");
  EXPECT_EQ(Run("price 12.5"), "ok: price 12.50");
  EXPECT_EQ(s.price, A("12.5"));
  EXPECT_EQ(Run("unit lb"), "ok: unit lb");
  EXPECT_EQ(s.unit, Unit::Pound);
  EXPECT_EQ(Run("point 3"), "ok: point 3");
  EXPECT_EQ(Run("unstable"), "ok: unstable");
  EXPECT_TRUE(s.unstable);
  EXPECT_EQ(Run("stable"), "ok: stable");
  EXPECT_FALSE(s.unstable);
  EXPECT_EQ(Run("overload on"), "ok: overload on");
  EXPECT_TRUE(s.overload);
  EXPECT_EQ(Run("not-zeroed yes"), "ok: not-zeroed on");
  EXPECT_TRUE(s.notZeroed);
  EXPECT_EQ(Run("checksum off"), "ok: checksum off");
  EXPECT_FALSE(s.checksum);
  EXPECT_EQ(Run("bits 8"), "ok: bits 8");
  EXPECT_EQ(Run("delay 40"), "ok: delay 40");
  EXPECT_EQ(s.replyDelayMs, 40);
  EXPECT_EQ(Run("paced on"), "ok: paced on");
  EXPECT_TRUE(s.Paced());
  EXPECT_EQ(Run("pause 30"), "ok: pause 30");
  EXPECT_EQ(s.pauseMs, 30);
  EXPECT_NE(StatusLine(s).find(" paced=on pause=30"), std::string::npos) << StatusLine(s);
  EXPECT_EQ(Run("pause off"), "ok: pause off");
  EXPECT_EQ(s.pauseMs, -1);
  EXPECT_EQ(Run("  power   off "), "ok: power off");
  EXPECT_FALSE(s.powered);
}

TEST_F(SimCommandTest, ModeAndRateRestartContinuousOutput) {
  s.line.dataBits = 8;
  EXPECT_EQ(Run("rate 5"), "ok: rate 5");
  EXPECT_EQ(Run("mode continuous"), "ok: mode continuous");
  EXPECT_EQ(scale.NextDueMs(), 0);
  scale.Advance(0);
  EXPECT_EQ(scale.TakeOutput(), scale.Record());
  EXPECT_EQ(scale.NextDueMs(), 200);
  EXPECT_EQ(Run("mode request"), "ok: mode request");
  EXPECT_EQ(scale.NextDueMs(), -1);
}

TEST_F(SimCommandTest, BadInputIsRefusedAndChangesNothing) {
  const std::string before = StatusLine(s);
  const char* refused[] = {"weight",
                           "weight abc",
                           "weight 1.234567",
                           "price -1",
                           "price 10000",
                           "unit oz",
                           "point 8",
                           "overload maybe",
                           "mode fast",
                           "rate 0",
                           "bits 9",
                           "garbage 0",
                           "garbage",
                           "short x",
                           "stable now",
                           "weight 1 2",
                           "fly me to the moon",
                           "pause -1",
                           "pause",
                           "paced maybe"};
  for (const char* line : refused) {
    EXPECT_EQ(Run(line).rfind("error: ", 0), 0u) << line;
  }
  EXPECT_EQ(StatusLine(s), before);
  EXPECT_EQ(scale.TakeOutput(), "");
}

TEST_F(SimCommandTest, SendersPutBytesOnTheLine) {
  s.line.dataBits = 8;
  EXPECT_EQ(Run("report"), "ok: report sent");
  EXPECT_EQ(scale.TakeOutput(), scale.Report());
  EXPECT_EQ(Run("record"), "ok: record sent");
  EXPECT_EQ(scale.TakeOutput(), scale.Record());
  EXPECT_EQ(Run("garbage 7"), "ok: garbage 7 bytes sent");
  EXPECT_EQ(scale.TakeOutput().size(), 7u);
  EXPECT_EQ(Run("short"), "ok: short record of 17 bytes sent");
  EXPECT_EQ(scale.TakeOutput(), scale.Record().substr(0, 17));
  EXPECT_EQ(Run("corrupt"), "ok: corrupted record sent");
  EXPECT_EQ(scale.TakeOutput().size(), 18u);
  Run("power off");
  EXPECT_EQ(Run("report"), "error: the scale is off");
  EXPECT_EQ(scale.TakeOutput(), "");
}

TEST_F(SimCommandTest, StatusHelpAndQuit) {
  Run("weight 3");
  const std::string status = Run("status");
  EXPECT_EQ(status.rfind("ok: model=1 power=on mode=request gross=3.000 ", 0), 0u) << status;
  EXPECT_NE(Run("help").find("garbage N"), std::string::npos);
  EXPECT_EQ(Run(""), "");
  EXPECT_FALSE(ExecuteCommand(scale, "status", 0).quit);
  const CommandResult quit = ExecuteCommand(scale, "quit", 0);
  EXPECT_TRUE(quit.quit);
  EXPECT_EQ(quit.text, "ok: quit");
}

TEST(SimCommands, ModelFourStaysInRequestMode) {
  Scale scale{DefaultState(ScaleModel::TigerE)};
  EXPECT_EQ(ExecuteCommand(scale, "mode continuous", 0).text,
            "error: model 4 only answers requests");
  EXPECT_EQ(scale.State().mode, OutputMode::Request);
}

}  // namespace
}  // namespace scalesim
