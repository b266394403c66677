#include "acquisition/DigitRecordFramer.h"

#include <algorithm>

namespace trevalo {

namespace {
constexpr std::uint64_t kFifoHoldCharacters = 13;
constexpr std::uint64_t kUsbLatencyTimerUs = 16000;
constexpr std::uint64_t kHandOverJitterUs = 6000;
}  // namespace

std::uint64_t DeliveryLatencyUs(std::uint64_t characterUs) {
  return std::max(kFifoHoldCharacters * characterUs, kUsbLatencyTimerUs) + kHandOverJitterUs;
}

DigitRecordFramer::DigitRecordFramer(std::uint64_t silenceUs, std::uint64_t latencyUs,
                                     std::uint64_t startUs)
    : silenceUs_(silenceUs),
      latencyUs_(latencyUs),
      characterUs_(silenceUs / 3),
      lastByteByUs_(startUs) {}

void DigitRecordFramer::Restart(std::uint64_t atUs) {
  // As if a byte of unknown place had just been read: the next record needs a silence after it.
  lastByteByUs_ = std::max(lastByteByUs_, atUs);
  silencePending_ = true;
  startKnown_ = false;
  lineError_ = false;
  count_ = 0;
  run_.clear();
}

std::optional<std::uint64_t> DigitRecordFramer::SilenceDueUs() const {
  if (!silencePending_) return std::nullopt;
  return lastByteByUs_ + latencyUs_ + silenceUs_;
}

void DigitRecordFramer::EndRun(bool complete) {
  lastDrop_ = Drop::kNone;
  lastDropCount_ = 0;
  dropped_.clear();
  if (count_ > 0 && !complete) {
    lastDropCount_ = count_;
    dropped_.swap(run_);
    if (!startKnown_) {
      lastDrop_ = Drop::kUnknownStart;
    } else if (lineError_) {
      lastDrop_ = Drop::kLineError;
    } else {
      lastDrop_ = count_ < kDigitRecordSize ? Drop::kShort : Drop::kLong;
    }
  }
  silencePending_ = false;
  startKnown_ = true;
  lineError_ = false;
  count_ = 0;
  run_.clear();
}

bool DigitRecordFramer::Take(const ArrivedRead& read) {
  // What a drop was is told by the read that made it only.
  lastDrop_ = Drop::kNone;
  lastDropCount_ = 0;
  dropped_.clear();
  if (read.count == 0 && !read.lineError) {
    // Nothing new: every byte still to come finished on the wire after startUs - latency.
    emptySinceUs_ = read.startUs;
    const auto due = SilenceDueUs();
    if (!due || read.startUs < *due) return false;
    const bool complete = startKnown_ && !lineError_ && count_ == kDigitRecordSize;
    if (complete) std::copy(run_.begin(), run_.end(), record_.begin());
    EndRun(complete);
    return complete;
  }
  // An error the line reports with a read belongs to a byte read by now, or to one it lost:
  // either way to the bytes since the last proven silence.
  if (read.lineError) lineError_ = true;
  // Each of these bytes was still to come at the empty look, so it ended on the wire after that
  // look less the latency, and by the end of this read.
  if (!fastSource_ && emptySinceUs_ && read.count > 1) {
    const std::uint64_t after = *emptySinceUs_ - std::min(*emptySinceUs_, latencyUs_);
    const std::uint64_t span = read.endUs - std::min(read.endUs, after);
    if ((read.count - 1) * characterUs_ > span) {
      fastSource_ = true;
      latencyUs_ = std::min(latencyUs_, kFastSourceLatencyUs);
    }
  }
  emptySinceUs_.reset();
  const std::size_t keep = std::min(read.count, kKeptBytes - std::min(kKeptBytes, run_.size()));
  run_.append(reinterpret_cast<const char*>(read.bytes), keep);
  count_ += read.count;
  lastByteByUs_ = std::max(lastByteByUs_, read.endUs);
  silencePending_ = true;
  return false;
}

bool AllDigits(const DigitRecordBytes& record) {
  return std::all_of(record.begin(), record.end(),
                     [](std::uint8_t b) { return b >= '0' && b <= '9'; });
}

}  // namespace trevalo
