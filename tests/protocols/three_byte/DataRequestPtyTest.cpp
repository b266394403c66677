// The model-0 information request against a pseudo-terminal that plays the scale, through the
// platform's serial backend.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "core/AppPaths.h"
#include "core/FormatSettings.h"
#include "core/ReadingTime.h"
#include "protocols/Commands.h"
#include "protocols/Reading.h"
#include "results/ResultsLog.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"
#include "support/FakeUi.h"
#include "support/ProgramState.h"
#include "support/ScopedHooks.h"
#include "support/TempDir.h"

namespace trevalo::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kRecord = "521000432100451000";  // 0.125 kg, 12.34, 1.54

class DataRequestOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();

    termios raw{};
    cfmakeraw(&raw);
    char name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, name, &raw, nullptr), 0) << std::strerror(errno);
    SetExecutableDirectory(dir.Path());
    WriteFileBytes(dir.File("Trevalo.ini"), std::string("[Ports]\r\nCOM5=") + name + "\r\n");

    ModelIndex = 0;
    DeviceSettings.SerialNum = 5;
    DeviceSettings.DataNeedSaveReq = true;
    DeviceSettings.DataFileName = dir.File("results.txt");
    ui.readingTime = "01.01.09 10:00";
    // The window's wait, in real time.
    ui.onDelay = [](std::uint32_t ms) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
  }
  void TearDown() override {
    if (scale.joinable()) scale.join();
    ResetLink();
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }

  // Bytes that reach the scale within ms.
  std::string ReceiveAtScale(int ms) {
    std::string got;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      char buffer[64];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  // The scale: waits for the request and, when switched on, answers 100 ms later.
  void PlayScale(bool switchedOn) {
    scale = std::thread([this, switchedOn] {
      std::string got;
      const auto deadline = Clock::now() + 3s;
      while (got.size() < 3 && Clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        char buffer[64];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
      }
      request = got;
      if (!switchedOn || got != std::string("\0\0\3", 3)) return;
      // The scale's own time to answer, well inside the program's 425 ms wait: the pause is
      // the scenario, not a wait for something.
      std::this_thread::sleep_for(100ms);
      answered = write(master, kRecord, 18) == 18;
    });
  }

  // Bytes from the scale that wait unread before the request.
  void LeaveStaleInput() {
    ASSERT_EQ(write(master, "999999999999999999", 18), 18);
    pollfd p{slave, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 1000), 1);
  }

  ScopedHooks hooks;
  TempDir dir;
  FakeUi ui;
  int master = -1;
  int slave = -1;
  std::thread scale;
  std::string request;
  std::atomic<bool> answered{false};
};

TEST_F(DataRequestOnPty, ReadsShowsStampsAndLogsTheScalesAnswer) {
  OpenPort(ui);
  LeaveStaleInput();
  PlayScale(true);
  const auto start = Clock::now();
  Button4Command(ui);
  const auto elapsed = Clock::now() - start;
  scale.join();

  EXPECT_EQ(request, std::string("\0\0\3", 3));
  EXPECT_TRUE(answered);
  EXPECT_EQ(ReceiveAtScale(50), "");
  EXPECT_EQ(ui.delays, std::vector<std::uint32_t>{425});
  EXPECT_GE(elapsed, 425ms);
  EXPECT_LT(elapsed, 5s);
  EXPECT_EQ(ui.weight, "0,125");
  EXPECT_EQ(ui.price, "12,34");
  EXPECT_EQ(ui.cost, "1,54");
  EXPECT_EQ(ui.readingTime, "05.03.09 14:07");
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(ReadFileBytes(DeviceSettings.DataFileName), "05.03.09 14:07\t0,125\t12,34\t1,54\r\n");
}

TEST_F(DataRequestOnPty, ScaleSwitchedOffGivesZerosWithoutMessageOrLine) {
  OpenPort(ui);
  LeaveStaleInput();
  ui.weight = ui.price = ui.cost = "x";
  PlayScale(false);
  const auto start = Clock::now();
  Button4Command(ui);
  const auto elapsed = Clock::now() - start;
  scale.join();

  EXPECT_EQ(request, std::string("\0\0\3", 3));
  // The wait, then model 0's read gives up after 4 x 18 + 150 ms.
  EXPECT_GE(elapsed, 425ms + 222ms);
  EXPECT_LT(elapsed, 5s);
  EXPECT_EQ(ui.weight, "0,000");
  EXPECT_EQ(ui.price, "0,00");
  EXPECT_EQ(ui.cost, "0,00");
  EXPECT_EQ(ui.readingTime, "01.01.09 10:00");
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(FileExists(DeviceSettings.DataFileName));
}

}  // namespace
}  // namespace trevalo::test
