#pragma once
// A silent scale: a polling model whose line is open but which has produced no valid reading
// for kSilenceLimitMs is said to be silent (no box), and connected again once readings come.
#include <cstdint>
#include <functional>

namespace trevalo {

inline constexpr std::uint64_t kSilenceLimitMs = 3000;

// The models whose readings come by polling: 3, 5, and 1 or 2 in continuous mode. The request
// models keep their own no-answer rules.
bool IsPollingModel();

// Run by each tick while the link is open: compares the readings taken with the last look.
void WatchSilence();

// Tests: milliseconds of a monotonic clock; an empty function restores the steady clock.
// Returns the clock set before.
std::function<std::uint64_t()> SetSilenceClock(std::function<std::uint64_t()> clock);
// Tests: forget what was seen.
void ResetSilenceWatch();

}  // namespace trevalo
