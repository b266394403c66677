// Delay waits in the event loop: at least its time, events handled meanwhile, no busy processor.
#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <ctime>

#include "AppFixture.h"
#include "app/Clock.h"

namespace trevalo::test {
namespace {

using Clock = std::chrono::steady_clock;

double ElapsedMs(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

using DelayTest = AppTest;

TEST_F(DelayTest, ZeroReturnsAtOnceWithoutHandlingEvents) {
  bool ran = false;
  QTimer::singleShot(0, [&ran] { ran = true; });
  const auto start = Clock::now();
  DelayMs(0);
  EXPECT_LT(ElapsedMs(start), 5.0);
  EXPECT_FALSE(ran);
  QCoreApplication::processEvents();
  EXPECT_TRUE(ran);
}

TEST_F(DelayTest, WaitsAtLeastItsTimeWhileEventsAreHandled) {
  std::vector<int> ticks;
  QTimer::singleShot(20, [&ticks] { ticks.push_back(20); });
  QTimer::singleShot(60, [&ticks] { ticks.push_back(60); });
  const auto start = Clock::now();
  DelayMs(150);
  const double waited = ElapsedMs(start);
  EXPECT_GE(waited, 149.0);  // the tick count is in whole milliseconds
  EXPECT_LT(waited, 1500.0);
  EXPECT_EQ(ticks, (std::vector<int>{20, 60}));
}

TEST_F(DelayTest, KeepsWaitingAcrossTheWrapOfTheTickCount) {
  // Start 40 ms before the 32-bit tick count wraps to zero.
  SetTickOffset(0u - 40u - static_cast<std::uint32_t>(TickCount()));
  ASSERT_GT(TickCount(), 0xFFFFFF00u);
  const auto start = Clock::now();
  DelayMs(120);
  EXPECT_LT(TickCount(), 1000u);  // the wait did cross the wrap
  EXPECT_GE(ElapsedMs(start), 119.0);
  EXPECT_LT(ElapsedMs(start), 1500.0);
}

TEST_F(DelayTest, SleepsInsteadOfSpinning) {
  const double cpuBefore = ProcessCpuMs();
  const auto start = Clock::now();
  DelayMs(300);
  const double waited = ElapsedMs(start);
  const double cpu = ProcessCpuMs() - cpuBefore;
  EXPECT_GE(waited, 299.0);
  // A spinning wait would use about all of it.
  EXPECT_LT(cpu, waited * 0.2) << "processor time " << cpu << " ms of " << waited << " ms";
  RecordProperty("delay_cpu_ms", std::to_string(cpu));
}

TEST_F(DelayTest, FormsDelayIsTheSameWait) {
  TForm1& form = Start();
  bool ran = false;
  QTimer::singleShot(10, [&ran] { ran = true; });
  const auto start = Clock::now();
  form.Logic().Delay(50);
  EXPECT_GE(ElapsedMs(start), 49.0);
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace trevalo::test
