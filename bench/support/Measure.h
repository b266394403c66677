#pragma once
// Repeated measurements and how the benchmarks print them: the median and the spread, so a
// figure can be quoted with how much it varies.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace trevalo::bench {

// Processor time of the whole process (all threads), in milliseconds.
double ProcessCpuMs();

// Wall time of each of `runs` calls of step, in milliseconds, after `warmup` unmeasured calls.
std::vector<double> WallTimes(int warmup, int runs, const std::function<void()>& step);

// "name: median 1.234 ms (p10 1.100, p90 1.500, min 1.050, max 2.000; 200 runs)".
void Report(const std::string& name, std::vector<double> samples, const std::string& unit);

}  // namespace trevalo::bench
