#include "support/Measure.h"

#include <algorithm>
#include <cstdio>

namespace trevalo::bench {
namespace {

double At(const std::vector<double>& sorted, double fraction) {
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
  return sorted[index];
}

}  // namespace

double ProcessCpuMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

std::vector<double> WallTimes(int warmup, int runs, const std::function<void()>& step) {
  using Clock = std::chrono::steady_clock;
  for (int i = 0; i < warmup; ++i) step();
  std::vector<double> samples;
  samples.reserve(static_cast<std::size_t>(runs));
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    step();
    samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return samples;
}

void Report(const std::string& name, std::vector<double> samples, const std::string& unit) {
  if (samples.empty()) {
    std::printf("%s: no runs\n", name.c_str());
    return;
  }
  std::sort(samples.begin(), samples.end());
  std::printf("%s: median %.4g %s (p10 %.4g, p90 %.4g, min %.4g, max %.4g; %zu runs)\n",
              name.c_str(), At(samples, 0.5), unit.c_str(), At(samples, 0.1), At(samples, 0.9),
              samples.front(), samples.back(), samples.size());
  std::fflush(stdout);
}

}  // namespace trevalo::bench
