// The trace file of a real port: the link on a pseudo-terminal, traced to a real file.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "core/AppPaths.h"
#include "serial/Link.h"
#include "serial/TraceFile.h"
#include "settings/DeviceSettings.h"
#include "support/FakeUi.h"
#include "support/PseudoTerminal.h"
#include "support/TempDir.h"

namespace trevalo {
namespace {

using namespace std::chrono;

class TraceOnPseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDeviceSettings();
    ResetLink();
    SetExecutableDirectory(dir.Path());
    test::WriteFileBytes(dir.File("Trevalo.ini"), "[Ports]\r\nCOM3=" + pty.Path() + "\r\n");
    ModelIndex = 0;
    DeviceSettings.SerialNum = 3;
    std::string reason;
    ASSERT_TRUE(trace.Start(dir.File("trace.log"), reason)) << reason;
  }
  void TearDown() override {
    trace.Stop();
    ResetLink();
    ResetDeviceSettings();
    SetExecutableDirectory("./");
  }
  // The trace's lines with their time stamps checked and cut off.
  std::vector<std::string> TraceLines() {
    std::istringstream in(test::ReadFileBytes(dir.File("trace.log")));
    static const std::regex stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      EXPECT_TRUE(std::regex_search(line, stamp)) << line;
      lines.push_back(line.size() > 24 ? line.substr(24) : line);
    }
    return lines;
  }
  void WaitForInput(std::uint32_t count) {
    const auto end = steady_clock::now() + milliseconds(2000);
    while (QueryLineStatus() && BytesWaiting < count && steady_clock::now() < end) {
      std::this_thread::sleep_for(milliseconds(2));
    }
  }

  test::TempDir dir;
  test::PseudoTerminal pty;
  test::FakeUi ui;
  TraceFile trace;
};

TEST_F(TraceOnPseudoTerminal, RequestAnswerPurgeAndLoss) {
  OpenPort(ui);
  // The data request of model 0 and its 18-digit answer.
  TxBuffer[0] = 0x00;
  TxBuffer[1] = 0x00;
  TxBuffer[2] = 0x03;
  WritePort(3);
  EXPECT_EQ(pty.Receive(3), std::string("\0\0\3", 3));
  pty.Send("000125001234000154");
  std::uint32_t got = 0;
  ASSERT_TRUE(ReadPort(RxBuffer, 18, got));
  ASSERT_EQ(got, 18u);
  // A burst nobody asked for, thrown away by the next purge.
  pty.Send("\x02noise");
  WaitForInput(6);
  PurgeInput();
  ASSERT_TRUE(QueryLineStatus());
  EXPECT_EQ(BytesWaiting, 0u);
  // The scale goes away.
  pty.HangUp();
  EXPECT_FALSE(QueryLineStatus());
  EXPECT_FALSE(ReadPort(RxBuffer, 18, got));
  ClosePort();

  const std::vector<std::string> expected = {
      "COM3 ! порт открыт: 4800 8E1",
      "COM3 > 00 00 03",
      "COM3 < 30 30 30 31 32 35 30 30 31 32 33 34 30 30 30 31 35 34",
      "COM3 x 02 6E 6F 69 73 65",
      "COM3 ! связь потеряна",
      "COM3 ! порт закрыт",
  };
  EXPECT_EQ(TraceLines(), expected);
}

}  // namespace
}  // namespace trevalo
