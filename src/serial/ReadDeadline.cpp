/*
 * Classifies a COMMTIMEOUTS record once, at construction, into return-at-once, first-byte or timed
 * mode, with optional total and interval spans. Each Left() then reads the injected clock again. A
 * reader builds one deadline per read, calls BytesTaken after each batch it takes, and waits no
 * longer than Left says.
 */
#include "serial/ReadDeadline.h"

#include <algorithm>
#include <utility>

namespace trevalo {
namespace {

// Longest wait one time-out record can ask for (about 11.5 days); keeps the clock arithmetic
// in range whatever the record holds.
constexpr std::uint64_t kLongestWaitMs = 1'000'000'000;

// Every span passes through this cap before it becomes a duration, so start_ + total_ stays in
// range however large the record's values are.
std::chrono::nanoseconds Millis(std::uint64_t ms) {
  return std::chrono::milliseconds(std::min(ms, kLongestWaitMs));
}

}  // namespace

ReadDeadline::ReadDeadline(const PortTimeouts& timeouts, std::uint32_t n, ClockFn clock)
    : clock_(std::move(clock)), start_(clock_()) {
  const std::uint32_t interval = timeouts.ReadIntervalTimeout;
  const std::uint32_t multiplier = timeouts.ReadTotalTimeoutMultiplier;
  const std::uint32_t constant = timeouts.ReadTotalTimeoutConstant;
  // This is checked before the general rule, because otherwise these values would give a timed
  // read with a MAXDWORD interval and no total, which would wait for ever before the first byte.
  if (interval == kMaxDword && multiplier == 0 && constant == 0) {
    mode_ = Mode::kReturnAtOnce;
    return;
  }
  // Example: constant 500 gives a 500 ms wait for the first byte; once BytesTaken has run, Left
  // answers zero.
  if (interval == kMaxDword && multiplier == kMaxDword && constant != 0 && constant != kMaxDword) {
    mode_ = Mode::kFirstByte;
    total_ = Millis(constant);
    return;
  }
  if (multiplier != 0 || constant != 0) {
    // Example: multiplier 10, n 8 and constant 100 give 180 ms from start_; the 64-bit product
    // cannot wrap.
    total_ = Millis(std::uint64_t{multiplier} * n + constant);
  }
  if (interval != 0) interval_ = Millis(interval);
}

void ReadDeadline::BytesTaken() {
  lastByte_ = clock_();
}

std::optional<ReadDeadline::Nanos> ReadDeadline::Left() const {
  const Nanos now = clock_();
  switch (mode_) {
    case Mode::kReturnAtOnce:
      return Nanos::zero();
    case Mode::kFirstByte:
      if (lastByte_) return Nanos::zero();
      return start_ + *total_ - now;
    case Mode::kTimed:
      break;
  }
  std::optional<Nanos> left;
  if (total_) left = start_ + *total_ - now;
  // The interval counts only after a byte has come. Before that, only the total bounds the wait,
  // and with no total Left returns nothing.
  if (interval_ && lastByte_) {
    const Nanos untilInterval = *lastByte_ + *interval_ - now;
    left = left ? std::min(*left, untilInterval) : untilInterval;
  }
  return left;
}

}  // namespace trevalo
