#pragma once
// Models 3 and 5 send 18-digit records with no start byte, end byte or check: one record is told
// from the next only by the pause the scale leaves between them. The framer takes the bytes as
// they are read, with what is known of when each one arrived, and keeps the 18 bytes that
// follow a silence and arrive without one inside them.
#include <array>
#include <cstddef>
#include <cstdint>

namespace trevalo {

inline constexpr std::size_t kDigitRecordSize = 18;
using DigitRecordBytes = std::array<std::uint8_t, kDigitRecordSize>;

class DigitRecordFramer {
 public:
  // silenceUs: the shortest gap between two bytes that counts as a silence. quietSinceUs: the
  // latest moment at which a byte before the first one read may have arrived. emptyAtUs: every
  // byte to be read arrived after it (the purge before them began then).
  DigitRecordFramer(std::uint64_t silenceUs, std::uint64_t quietSinceUs, std::uint64_t emptyAtUs);

  // One byte read. queued: it was already waiting before the read began, so it came at some
  // moment after the previous byte and before readStartUs; otherwise the read waited for it and
  // it came at readEndUs. Returns true once a whole record is in.
  bool Take(std::uint8_t byte, bool queued, std::uint64_t readStartUs, std::uint64_t readEndUs);

  const DigitRecordBytes& Record() const { return record_; }

 private:
  std::uint64_t silenceUs_;
  // When the previous byte came: between earliestUs_ and latestUs_; before the first byte,
  // earliestUs_ is emptyAtUs and there is no previous byte to join.
  bool previousKnown_ = false;
  std::uint64_t earliestUs_;
  std::uint64_t latestUs_;
  bool framed_ = false;
  std::size_t stored_ = 0;
  DigitRecordBytes record_{};
};

// Whether every byte is an ASCII digit, as the scale sends them.
bool AllDigits(const DigitRecordBytes& record);

}  // namespace trevalo
