/*
 * Strips the line discipline's error marks from raw input, counts the marked bytes, and turns
 * those counts and the driver's counters into ClearCommError flags. Feed keeps its decoder state
 * between calls, so a mark split across two reads is still recognised; TakeMarks hands the count
 * to LineErrorFlags and resets it.
 */
#include "serial/posix/LineErrorMarks.h"

#include "serial/SerialPort.h"

namespace trevalo {

void LineErrorMarks::Feed(const std::uint8_t* raw, std::size_t n, std::vector<std::uint8_t>& out) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t b = raw[i];
    switch (state_) {
      case State::kData:
        // 0xFF is never data by itself here: it is held until the next byte says whether it is a
        // doubled 0xFF or the start of a mark.
        if (b == 0xFF) {
          state_ = State::kAfterFF;
        } else {
          out.push_back(b);
        }
        break;
      case State::kAfterFF:
        if (b == 0xFF) {
          out.push_back(0xFF);
          state_ = State::kData;
        } else if (b == 0x00) {
          state_ = State::kAfterFF00;
        } else {
          // Not a mark the line discipline writes; keep both bytes rather than lose one.
          out.push_back(0xFF);
          out.push_back(b);
          state_ = State::kData;
        }
        break;
      // The byte after 0xFF 0x00 is the received byte itself, kept as data and counted as one
      // mark.
      case State::kAfterFF00:
        out.push_back(b);
        ++marks_;
        state_ = State::kData;
        break;
    }
  }
}

std::uint32_t LineErrorMarks::TakeMarks() {
  const std::uint32_t marks = marks_;
  marks_ = 0;
  return marks;
}

std::uint32_t LineErrorFlags(std::uint32_t marks, bool parityEnabled,
                             const std::optional<LineCounters>& before,
                             const std::optional<LineCounters>& after) {
  std::uint32_t flags = 0;
  if (before && after) {
    // Counters only grow; a smaller value means the driver started over, so take it whole.
    auto delta = [](std::uint64_t was, std::uint64_t is) { return is >= was ? is - was : is; };
    if (delta(before->frame, after->frame) > 0) flags |= CE_FRAME;
    if (delta(before->parity, after->parity) > 0) flags |= CE_RXPARITY;
    if (delta(before->overrun, after->overrun) > 0) flags |= CE_OVERRUN;
    if (delta(before->brk, after->brk) > 0) flags |= CE_BREAK;
  }
  // Marks that no framing, parity or break counter explains still count: two marks with parity off
  // and no counters give CE_FRAME, and an overrun count alone does not cover them.
  if (marks > 0 && (flags & (CE_FRAME | CE_RXPARITY | CE_BREAK)) == 0) {
    flags |= parityEnabled ? CE_RXPARITY : CE_FRAME;
  }
  return flags;
}

}  // namespace trevalo
