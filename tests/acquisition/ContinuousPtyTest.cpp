// Model 1 in continuous mode against a pseudo-terminal that plays the scale, through the
// platform's serial backend.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "acquisition/PollingTimer.h"
#include "core/AppPaths.h"
#include "core/FormatSettings.h"
#include "core/ReadingTime.h"
#include "protocols/ContinuousOutput.h"
#include "results/ResultsLog.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"
#include "support/FakeUi.h"
#include "support/ProgramState.h"
#include "support/PseudoTerminal.h"
#include "support/ScopedHooks.h"
#include "support/TempDir.h"

namespace trevalo::test {
namespace {

using namespace std::chrono_literals;

std::string Record(const std::string& weight) {
  return std::string("\x02\x34\x31\x20", 4) + weight + "000500\r";
}
std::string Text(const std::string& shownWeight) {
  return " " + shownWeight + " kg N\r\n 0005.00 kg T\r\n";
}
std::string WithCheck(const std::string& body, int adjust = 0) {
  unsigned sum = 0;
  for (char c : body) sum += static_cast<std::uint8_t>(c);
  return body + static_cast<char>(128 - (sum & 0x7F) + adjust);
}

class ContinuousOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetExecutableDirectory(dir.Path());
    WriteFileBytes(dir.File("Trevalo.ini"), "[Ports]\r\nCOM7=" + scale.Path() + "\r\n");

    ModelIndex = 1;
    DeviceSettings.SerialNum = 7;
    DeviceSettings.SerialBaudRate = kCbr9600;
    DeviceSettings.SerialByteSize = 8;
    DeviceSettings.SerialParity = kNoParity;
    DeviceSettings.SerialStopBits = kOneStopBit;
    DeviceSettings.SettingsMode = kModeContinuous;
    DeviceSettings.DataNeedSaveCont = true;
    DeviceSettings.DataFileName = dir.File("results.txt");
  }
  void TearDown() override { ResetLink(); }

  void Send(const std::string& bytes) {
    scale.Send(bytes);
    // Until the pseudo-terminal has handed everything to the reading side, for the next tick.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (QueryLineStatus() && BytesWaiting < bytes.size() &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
  }
  // Ticks as Timer1 would until the memo changes or two seconds pass.
  void TickUntilShown() {
    const std::string before = ui.memo;
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (ui.memo == before && std::chrono::steady_clock::now() < deadline) {
      Timer1Timer(ui);
      std::this_thread::sleep_for(5ms);
    }
  }

  ScopedHooks hooks;
  TempDir dir;
  FakeUi ui;
  PseudoTerminal scale;
};

TEST_F(ContinuousOnPty, ShowsTheNewestRecordPerTickAndLeavesNoBacklog) {
  OpenPort(ui);
  ASSERT_TRUE(ui.timerEnabled);

  Send(Record("001234"));
  TickUntilShown();
  EXPECT_EQ(ui.memo, Text("0012.34"));
  EXPECT_EQ(ui.readingTime, "05.03.09 14:07");

  // Two records waiting at one tick: the newer is shown, the older is dropped, and no backlog
  // is left for the next ticks.
  Send(Record("000100") + Record("000200"));
  Timer1Timer(ui);
  EXPECT_EQ(ui.memo, Text("0002.00"));
  ui.memo = "";
  // Ticks some time apart, as the timer gives them: a backlog, were there one, would show. A
  // record that must not come has no moment to wait for, so the pause is fixed.
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(20ms);
    Timer1Timer(ui);
  }
  EXPECT_EQ(ui.memo, "");
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(
      ReadFileBytes(DeviceSettings.DataFileName),
      "\r\n05.03.09 14:07\r\n" + Text("0012.34") + "\r\n05.03.09 14:07\r\n" + Text("0002.00"));
}

TEST_F(ContinuousOnPty, ChecksumFailuresAreCountedOnARealLine) {
  DeviceSettings.SettingsChkSum = true;
  OpenPort(ui);
  Send(WithCheck(Record("001234")));
  TickUntilShown();
  EXPECT_EQ(ui.memo, Text("0012.34"));

  for (int i = 1; i <= 10; ++i) {
    Send(WithCheck(Record("000777"), 1));
    Timer1Timer(ui);
    EXPECT_EQ(ChecksumErrorCount, i % 10);
  }
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Ошибка контрольной суммы"});
  EXPECT_EQ(ui.memo, Text("0012.34"));
}

}  // namespace
}  // namespace trevalo::test
