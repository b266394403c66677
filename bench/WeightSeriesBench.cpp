// The weight series over a long day: ten readings a second for 25 hours (900 000), each with
// its record. Memory is what the allocator hands out for it (mallinfo2: in use, small and
// mapped blocks), measured around the appends; the append cost per reading, the worst single
// append (a new block), and a scan of every reading's time and weight, as a plot's redraw
// reads them.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "support/Measure.h"
#include "weighing/WeightSeries.h"

namespace {

constexpr std::size_t kReadings = 900000;
constexpr std::int64_t kStart = 1767261600000;

std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

struct Kind {
  const char* name;
  std::string raw;
  bool money;
};

trevalo::WeightSample SampleOf(const Kind& kind, std::size_t i) {
  trevalo::WeightSample s;
  s.unixMillis = kStart + static_cast<std::int64_t>(i) * 100;
  s.weight = 0.125 + static_cast<double>(i % 50) / 1000;
  s.stable = i % 7 != 0;
  s.raw = kind.raw;
  if (kind.money) {
    s.price = 12.34;
    s.cost = 1.54;
  }
  return s;
}

void MeasureMemory(const Kind& kind) {
  std::vector<double> mib;
  std::size_t held = 0;
  for (int run = 0; run < 5; ++run) {
    const std::size_t before = HeapInUse();
    trevalo::WeightSeries series;
    trevalo::WeightSample s = SampleOf(kind, 0);
    for (std::size_t i = 0; i < kReadings; ++i) {
      s.unixMillis = kStart + static_cast<std::int64_t>(i) * 100;
      s.weight = 0.125 + static_cast<double>(i % 50) / 1000;
      series.Append(s);
    }
    mib.push_back(static_cast<double>(HeapInUse() - before) / (1 << 20));
    held = series.BytesHeld();
  }
  trevalo::bench::Report(std::string(kind.name) + ", heap for 900 000 readings", mib, "MiB");
  std::printf("  series' own count: %.2f MiB; %.1f bytes a reading with its %zu-byte record\n",
              static_cast<double>(held) / (1 << 20),
              static_cast<double>(held) / static_cast<double>(kReadings), kind.raw.size());
}

void MeasureAppends(const Kind& kind) {
  // Samples made beforehand, so that only the append is timed.
  std::vector<trevalo::WeightSample> samples;
  samples.reserve(kReadings);
  for (std::size_t i = 0; i < kReadings; ++i) samples.push_back(SampleOf(kind, i));

  std::vector<double> perReading;
  std::vector<double> blockStarts;
  std::vector<double> worst;
  std::vector<double> scans;
  for (int run = 0; run < 5; ++run) {
    trevalo::WeightSeries series;
    double slowest = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (const trevalo::WeightSample& s : samples) {
      const bool newBlock = series.Size() % trevalo::WeightSeries::kBlockReadings == 0;
      const auto a = std::chrono::steady_clock::now();
      series.Append(s);
      const auto b = std::chrono::steady_clock::now();
      const double us = std::chrono::duration<double, std::micro>(b - a).count();
      slowest = std::max(slowest, us);
      if (newBlock && run == 0) blockStarts.push_back(us);
    }
    const auto end = std::chrono::steady_clock::now();
    perReading.push_back(std::chrono::duration<double, std::micro>(end - begin).count() /
                         static_cast<double>(kReadings));
    worst.push_back(slowest);

    double sum = 0;
    std::uint64_t stable = 0;
    const auto scanBegin = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < series.Size(); ++i) {
      sum += series.Weight(i) + series.OffsetMillis(i);
      stable += series.Stable(i);
    }
    const auto scanEnd = std::chrono::steady_clock::now();
    scans.push_back(std::chrono::duration<double, std::milli>(scanEnd - scanBegin).count());
    if (sum == 0 || stable == 0) std::printf("  (nothing read: the figures are not valid)\n");
  }
  trevalo::bench::Report(std::string(kind.name) + ", append per reading (timer included)",
                         perReading, "us");
  trevalo::bench::Report(std::string(kind.name) + ", append that starts a block", blockStarts,
                         "us");
  trevalo::bench::Report(std::string(kind.name) + ", slowest single append (any cause)", worst,
                         "us");
  trevalo::bench::Report(std::string(kind.name) + ", scan of 900 000 times, weights, flags", scans,
                         "ms");
}

}  // namespace

int main() {
  const std::vector<Kind> kinds = {
      {"ICS NT digit records (price, cost)", "521000432100451000", true},
      {"Wildcat status records with check",
       std::string("\x02\x34\x31\x20"
                   "001234"
                   "000500"
                   "\r\x1d",
                   18),
       false},
  };
  for (const Kind& kind : kinds) MeasureMemory(kind);
  for (const Kind& kind : kinds) MeasureAppends(kind);
  return 0;
}
