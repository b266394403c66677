#pragma once
// Tiger 15 gives a reading only when asked. While a window wants readings (the weight plot,
// the scale check), the pacer asks with the data request 00 00 03 at its own pace and hands
// each whole 18-digit answer to the record feed, through a path of its own: it shows nothing,
// stamps no reading time, logs nothing, leaves the last reading of the window (and RxBuffer)
// alone and raises no box. The information request of the button stays as it is.
//
// Pace: the next request goes when the answer is in, or given up, and no sooner than
// kPaceMicros after the one before: at most four readings a second, enough for the stability
// rule to see a weight settle, and a light load for a scale that also serves its own display.
#include <cstdint>

namespace trevalo {

class ReadingPacer {
 public:
  // The pacer's timer.
  static constexpr std::uint32_t kTickMillis = 50;
  static constexpr std::uint64_t kPaceMicros = 250000;
  // An answer not whole by then is given up: the information request's own wait and read
  // time-out (425 ms and at most 222 ms) with room to spare.
  static constexpr std::uint64_t kAnswerMicros = 700000;

  // One look at the line: asks, or takes what has arrived of the answer. Only for Tiger 15 on
  // an open link; the window calls it only outside the waits and boxes of its commands and
  // ticks (one of them may be waiting for an answer of its own).
  void Tick();
  // Forgets the request under way.
  void Reset();
  // Requests sent so far (tests, benchmarks).
  std::uint64_t Requests() const { return requests_; }

 private:
  static constexpr std::uint32_t kAnswerSize = 18;

  bool awaiting_ = false;
  bool sentOnce_ = false;
  std::uint64_t sentMicros_ = 0;
  std::uint64_t openCount_ = 0;
  std::uint64_t takenElsewhere_ = 0;
  std::uint32_t have_ = 0;
  std::uint8_t answer_[kAnswerSize] = {};
  std::uint64_t requests_ = 0;
};

}  // namespace trevalo
