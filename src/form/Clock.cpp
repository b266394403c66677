#include "form/Clock.h"

#include <chrono>
#include <ctime>
#include <utility>

#include "core/LocalCalendar.h"

namespace trevalo {
namespace {
std::uint32_t tickOffset = 0;

std::function<LocalTime()>& LocalClock() {
  static std::function<LocalTime()> clock;
  return clock;
}
std::function<std::int64_t()>& WallClock() {
  static std::function<std::int64_t()> clock;
  return clock;
}
}  // namespace

std::uint32_t TickCount() {
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
  return static_cast<std::uint32_t>(ms) + tickOffset;
}

std::uint32_t SetTickOffset(std::uint32_t offset) {
  return std::exchange(tickOffset, offset);
}

LocalTime LocalNow() {
  if (LocalClock()) return LocalClock()();
  return LocalTimeAt(std::time(nullptr));
}

std::function<LocalTime()> SetLocalClock(std::function<LocalTime()> clock) {
  return std::exchange(LocalClock(), std::move(clock));
}

std::int64_t WallMillis() {
  if (WallClock()) return WallClock()();
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
}

std::function<std::int64_t()> SetWallClock(std::function<std::int64_t()> clock) {
  return std::exchange(WallClock(), std::move(clock));
}

}  // namespace trevalo
