#include "acquisition/DigitRecordFramer.h"

#include <algorithm>

namespace trevalo {

DigitRecordFramer::DigitRecordFramer(std::uint64_t silenceUs, std::uint64_t sinceUs)
    : silenceUs_(silenceUs), latestUs_(sinceUs) {}

bool DigitRecordFramer::Take(std::uint8_t byte, bool queued, std::uint64_t readStartUs,
                             std::uint64_t readEndUs) {
  const std::uint64_t earliest = queued ? earliestUs_ : readEndUs;
  const std::uint64_t latest = queued ? readStartUs : readEndUs;

  // A byte that was waiting may have come right after the previous one or long after it: only
  // a byte the read waited for can show a silence. A gap shorter than the silence is certain
  // only when it is bounded on both sides; anything else leaves the record's start unknown.
  const bool silence = !queued && earliest >= latestUs_ && earliest - latestUs_ >= silenceUs_;
  const bool joined = earliestKnown_ && latest - std::min(latest, earliestUs_) < silenceUs_;

  earliestKnown_ = earliestKnown_ || !queued;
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
