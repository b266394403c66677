#pragma once
// When a synchronous read ends, by the Windows rules of COMMTIMEOUTS, on an injected clock.
// Every backend that waits for input itself (POSIX, the fake line) asks this one rule.
//
// - Total time-out: multiplier x n + constant, from the start of the read; both zero means no
//   total time-out.
// - Interval time-out: runs from the last byte received, only once one has come; zero means no
//   interval time-out. The read ends once more than that many milliseconds pass without a byte.
// - All zero: no time-out at all; the read waits for its n bytes.
// - Interval MAXDWORD with both total values zero: the read returns at once with the bytes
//   already received, none included.
// - Interval and multiplier MAXDWORD, constant between zero and MAXDWORD: the read returns as
//   soon as a byte is there, and ends empty after the constant when none comes.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "serial/SerialPort.h"

namespace trevalo {

inline constexpr std::uint32_t kMaxDword = 0xFFFFFFFF;

class ReadDeadline {
 public:
  using Nanos = std::chrono::nanoseconds;
  // The current time on any monotonic clock, from any fixed epoch.
  using ClockFn = std::function<Nanos()>;

  // Starts the wait of a read of n bytes now.
  ReadDeadline(const PortTimeouts& timeouts, std::uint32_t n, ClockFn clock);

  // Tell it when the read has taken one or more bytes.
  void BytesTaken();

  // How long the read may still wait for input: nothing when no rule bounds the wait, zero
  // or less when the read is to return now with what it has.
  std::optional<Nanos> Left() const;
  bool Expired() const {
    const auto left = Left();
    return left && *left <= Nanos::zero();
  }

 private:
  enum class Mode { kTimed, kReturnAtOnce, kFirstByte };
  ClockFn clock_;
  Mode mode_ = Mode::kTimed;
  Nanos start_{};
  std::optional<Nanos> total_;     // from start_
  std::optional<Nanos> interval_;  // from lastByte_
  std::optional<Nanos> lastByte_;
};

}  // namespace trevalo
