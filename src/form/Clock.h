#pragma once
// The clocks the window reads: the 32-bit millisecond tick count that Delay measures with, the
// local wall clock of the reading time, and the wall clock of the weight series. Tests move
// them.
#include <cstdint>
#include <functional>

#include "core/Ui.h"

namespace trevalo {

// Milliseconds of a monotonic clock, taken as unsigned 32-bit (wraps after about 49.7 days),
// plus the offset below.
std::uint32_t TickCount();
// Tests: shift the tick count, e.g. to start a wait just before the wrap. 0 restores it.
// Returns the offset it replaced.
std::uint32_t SetTickOffset(std::uint32_t offset);

// The local date and time.
LocalTime LocalNow();
// Tests: a fixed or scripted clock; an empty function restores the system clock. Returns the
// clock it replaced.
std::function<LocalTime()> SetLocalClock(std::function<LocalTime()> clock);

// Milliseconds since the epoch (UTC): the time of a reading of the weight series.
std::int64_t WallMillis();
// Tests: a fixed or scripted clock; an empty function restores the system clock. Returns the
// clock it replaced.
std::function<std::int64_t()> SetWallClock(std::function<std::int64_t()> clock);

}  // namespace trevalo
