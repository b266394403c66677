// ICS NT's digit records as real serial hardware delivers them.
//
// 1. Records sent against records read, for each delivery (byte by byte, whole records, a UART's
//    FIFO at 1, 4, 8 and 14 bytes, a USB adapter's 1 and 16 ms latency timer; 5 ms of jitter)
//    and pause between records, by the window's 100 ms ticks on the scripted line (its clock is
//    virtual, so every run gives the same table), with reads on time, then with the program's
//    reads and ticks late by up to 10 ms now and then. "missed" counts the ticks after the first
//    second in which a record newer than the last reading could be framed (the silence after it
//    had come, and a late read's delay) but none was shown; "wrong" readings the scale never sent
//    as one record.
// 2. The processor cost of the polling ticks against a minimal reader of the same stream, both
//    on a pseudo-terminal where scale-sim sends ten records a second in the bursts of a 14-byte
//    FIFO, side by side in one run.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Delivery.h"
#include "acquisition/PollingTimer.h"
#include "core/Models.h"
#include "core/ReadingTime.h"
#include "e2e/Simulator.h"
#include "serial/Link.h"
#include "serial/fake/FakeSerialPort.h"
#include "settings/DeviceSettings.h"
#include "support/FakeUi.h"
#include "support/Measure.h"
#include "support/ProgramState.h"

namespace {

using trevalo::test::FakeUi;
constexpr std::int64_t kCharNs = 2291667;  // 11 bits at 4800 baud
constexpr int kRecords = 100;
// The moment after a record's last byte reaches the program from which a read that finds
// nothing proves the silence after it (the framer's latency bound and three character times),
// and what a late read may add to it.
constexpr std::uint64_t kProofMs = 43;
constexpr std::uint64_t kLateReadMs = 20;

struct Row {
  int read = 0;
  int wrong = 0;
  int missed = 0;
  int framable = 0;  // ticks that had a record to show
};

Row RunDelivery(const std::string& delivery, int pauseMs, std::uint32_t seed, bool loaded) {
  trevalo::test::ResetProgramState();
  auto line = trevalo::InstallFakeSerial();
  FakeUi ui;
  trevalo::DeviceSettings.SerialNum = 3;
  trevalo::ModelIndex = trevalo::IndexOf(trevalo::Model::IcsNt);
  trevalo::OpenPort(ui);
  std::mt19937 random(seed);
  auto pick = [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  if (loaded) {
    line->lateness = [&pick]() -> std::uint64_t {
      return pick(0, 4) == 0 ? static_cast<std::uint64_t>(pick(1, 10)) : 0;
    };
  }

  scalesim::DeliverySpec spec;
  scalesim::SetDelivery(delivery, spec);
  scalesim::Handover handover(seed);
  handover.Configure(spec, kCharNs, 5);
  // When each record's first and last byte reach the program.
  std::vector<std::uint64_t> firstAt(kRecords, 0), lastAt(kRecords, 0);
  std::map<std::string, int> index;
  int current = 0;
  std::size_t delivered = 0;  // bytes handed over so far
  auto release = [&](std::int64_t untilNs) {
    for (std::int64_t due = handover.NextDueNs(); due >= 0 && due <= untilNs;
         due = handover.NextDueNs()) {
      const std::string bytes = handover.TakeDue(due);
      const auto ms = static_cast<std::uint64_t>((due + 999999) / 1000000);
      line->ArriveAt(ms, bytes);
      for (std::size_t k = 0; k < bytes.size(); ++k, ++delivered) {
        const auto record = static_cast<std::size_t>(delivered / 18);
        if (delivered % 18 == 0) firstAt[record] = ms;
        if (delivered % 18 == 17) lastAt[record] = ms;
      }
    }
  };
  std::int64_t t = static_cast<std::int64_t>(line->Now() + 200) * 1000000;
  for (int r = 0; r < kRecords; ++r, ++current) {
    std::string digits = std::to_string(100000 + r);
    while (digits.size() < 18) digits += static_cast<char>('0' + pick(0, 9));
    index[digits] = r;
    std::string whole;
    for (char c : digits) {
      t += kCharNs;
      if (delivery == "chunk") {
        whole += c;
        continue;
      }
      release(t);
      handover.Arrive(std::string(1, c), t);
    }
    if (!whole.empty()) {
      release(t);
      handover.Arrive(whole, t);
    }
    t += std::int64_t{pauseMs} * 1000000;
  }
  release(INT64_MAX);
  const std::uint64_t end = lastAt.back() + 500;
  const std::uint64_t firstSecondEnds = firstAt.front() + 1000;

  Row row;
  std::uint64_t nextTick = line->Now();
  int lastShown = -1;
  while (line->Now() < end) {
    const std::uint64_t at = nextTick + (loaded && pick(0, 3) == 0 ? pick(0, 10) : 0);
    if (line->Now() < at) line->Advance(at - line->Now());
    const std::uint64_t before = trevalo::ReadingsTaken;
    trevalo::Timer1Timer(ui);
    nextTick = std::max(nextTick + 100, line->Now());
    const bool shown = trevalo::ReadingsTaken != before;
    if (shown) {
      const auto found = index.find(std::string(reinterpret_cast<char*>(trevalo::RxBuffer), 18));
      if (found == index.end() || found->second <= lastShown) {
        ++row.wrong;
      } else {
        ++row.read;
        lastShown = found->second;
      }
    }
    // A record newer than the last reading whose silence after it had come by the tick's end,
    // before the next record began to arrive.
    bool framable = false;
    for (int r = lastShown + 1; r < kRecords && !framable; ++r) {
      const std::uint64_t proof =
          lastAt[static_cast<std::size_t>(r)] + kProofMs + (loaded ? kLateReadMs : 0);
      const auto i = static_cast<std::size_t>(r);
      const bool apart = (r + 1 == kRecords || firstAt[i + 1] > proof) &&
                         (r == 0 || firstAt[i] > lastAt[i - 1] + kProofMs);
      framable = apart && proof <= line->Now();
    }
    if (at >= firstSecondEnds && (framable || shown)) {
      ++row.framable;
      if (!shown) ++row.missed;
    }
  }
  trevalo::ResetLink();
  trevalo::UninstallFakeSerial();
  return row;
}

void PrintTable(bool loaded) {
  const std::vector<std::string> deliveries = {"byte",   "chunk",   "fifo:1", "fifo:4",
                                               "fifo:8", "fifo:14", "usb:1",  "usb:16"};
  const std::vector<int> pauses = {0, 4, 10, 20, 30, 50, 100, 150};
  std::printf(
      "records read of %d sent (wrong, missed ticks / ticks with a record), jitter 5 ms, %s\n",
      kRecords, loaded ? "reads and ticks late by up to 10 ms" : "reads on time");
  std::printf("%-8s", "pause");
  for (int pause : pauses) std::printf(" %14d", pause);
  std::printf("\n");
  for (const std::string& delivery : deliveries) {
    std::printf("%-8s", delivery.c_str());
    for (int pause : pauses) {
      const Row row = RunDelivery(delivery, pause, 7u + static_cast<std::uint32_t>(pause), loaded);
      char cell[64];
      std::snprintf(cell, sizeof cell, "%d (%d,%d/%d)", row.read, row.wrong, row.missed,
                    row.framable);
      std::printf(" %14s", cell);
    }
    std::printf("\n");
  }
}

// The least a program can do with the stream: sleep in poll() and take what has come; returns
// the processor time of the reading.
double MinimalReader(const std::string& path, std::chrono::seconds span, std::size_t& bytes) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  termios raw{};
  ::tcgetattr(fd, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(fd, TCSANOW, &raw);
  const double before = trevalo::bench::ProcessCpuMs();
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) bytes += static_cast<std::size_t>(n);
  }
  const double cpu = trevalo::bench::ProcessCpuMs() - before;
  ::close(fd);
  return cpu;
}

// The window's ticks, every 100 ms, through the program's own link and POSIX backend; returns
// the processor time of the ticks (the port's open and close left out, as the minimal reader's
// are not in its figure either).
double PollingTicks(const std::string& path, std::chrono::seconds span, std::uint64_t& readings) {
  trevalo::test::ResetProgramState();
  trevalo::SetSerialPortFactory([path] { return trevalo::CreateDeviceSerialPort(path); });
  FakeUi ui;
  trevalo::DeviceSettings.SerialNum = 3;
  trevalo::ModelIndex = trevalo::IndexOf(trevalo::Model::IcsNt);
  trevalo::OpenPort(ui);
  const double before = trevalo::bench::ProcessCpuMs();
  const auto start = std::chrono::steady_clock::now();
  auto next = start;
  while (std::chrono::steady_clock::now() < start + span) {
    std::this_thread::sleep_until(next);
    trevalo::Timer1Timer(ui);
    next = std::max(next + std::chrono::milliseconds(100), std::chrono::steady_clock::now());
  }
  const double cpu = trevalo::bench::ProcessCpuMs() - before;
  readings = trevalo::ReadingsTaken;
  trevalo::ResetLink();
  trevalo::SetSerialPortFactory({});
  return cpu;
}

void CompareCost() {
  trevalo::test::Simulator sim({"--model", "3", "--weight", "0.125", "--price", "12.34", "--rate",
                                "10", "--delivery", "fifo:14"});
  if (sim.Path().empty()) {
    std::printf("scale-sim did not start\n");
    return;
  }
  const auto span = std::chrono::seconds(10);
  std::vector<double> minimal, ticks;
  std::size_t bytes = 0;
  std::uint64_t readings = 0;
  for (int round = 0; round < 3; ++round) {
    minimal.push_back(MinimalReader(sim.Path(), span, bytes) / 10.0);
    ticks.push_back(PollingTicks(sim.Path(), span, readings) / 10.0);
    std::printf("round %d: minimal reader %zu bytes, ticks %llu readings in 10 s\n", round, bytes,
                static_cast<unsigned long long>(readings));
    bytes = 0;
  }
  trevalo::bench::Report("minimal reader, processor time per second", minimal, "ms");
  trevalo::bench::Report("polling ticks, processor time per second", ticks, "ms");
}

}  // namespace

int main() {
  // TREVALO_BENCH_COST_ONLY: the cost comparison alone (e.g. under strace -c).
  if (std::getenv("TREVALO_BENCH_COST_ONLY") == nullptr) {
    PrintTable(false);
    PrintTable(true);
  }
  CompareCost();
  return 0;
}
