#include "acquisition/DigitRecordFramer.h"

#include <algorithm>

namespace trevalo {

DigitRecordFramer::DigitRecordFramer(std::uint64_t silenceUs, std::uint64_t quietSinceUs,
                                     std::uint64_t emptyAtUs)
    : silenceUs_(silenceUs), earliestUs_(emptyAtUs), latestUs_(quietSinceUs) {}

bool DigitRecordFramer::Take(std::uint8_t byte, bool queued, std::uint64_t readStartUs,
                             std::uint64_t readEndUs) {
  // A byte that was waiting came after the previous one, or after the queue was seen empty,
  // and before its read began: after another byte it can show no silence, since it may have come
  // right after it. A gap shorter than the silence is certain only when it is bounded on both
  // sides; anything else leaves the record's start unknown.
  const std::uint64_t earliest = queued ? earliestUs_ : readEndUs;
  const std::uint64_t latest = queued ? readStartUs : readEndUs;
  const bool silence = earliest >= latestUs_ && earliest - latestUs_ >= silenceUs_;
  const bool joined = previousKnown_ && latest - std::min(latest, earliestUs_) < silenceUs_;

  previousKnown_ = true;
  earliestUs_ = earliest;
  latestUs_ = std::max(latest, latestUs_);

  if (silence) {
    framed_ = true;
    stored_ = 0;
  } else if (!joined) {
    framed_ = false;
  }
  if (!framed_) return false;
  record_[stored_++] = byte;
  if (stored_ < kDigitRecordSize) return false;
  // What follows a whole record needs a silence of its own.
  framed_ = false;
  stored_ = 0;
  return true;
}

bool AllDigits(const DigitRecordBytes& record) {
  return std::all_of(record.begin(), record.end(),
                     [](std::uint8_t b) { return b >= '0' && b <= '9'; });
}

}  // namespace trevalo
