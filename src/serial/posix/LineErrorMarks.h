#pragma once
// Decoding of the line discipline's error marks. With INPCK | PARMRK a byte received with a
// parity or framing error (and a break, as byte 0) arrives as 0xFF 0x00 <byte>, and a real
// 0xFF arrives doubled. The decoder keeps the received bytes, drops the marks, counts the
// marked bytes, and carries a mark cut off at the end of one read into the next.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace trevalo {

class LineErrorMarks {
 public:
  // Appends the data bytes of raw to out.
  void Feed(const std::uint8_t* raw, std::size_t n, std::vector<std::uint8_t>& out);
  // Marked bytes seen since the last call.
  std::uint32_t TakeMarks();
  // Whether a mark is cut off and waits for its rest.
  bool Partial() const { return state_ != State::kData; }
  // Forgets a partial mark (input discarded); the count stays for the next query.
  void DropPartial() { state_ = State::kData; }

 private:
  enum class State { kData, kAfterFF, kAfterFF00 };
  State state_ = State::kData;
  std::uint32_t marks_ = 0;
};

// The kernel's line-error counters of a serial driver (TIOCGICOUNT), the part we report.
struct LineCounters {
  std::uint64_t frame = 0;
  std::uint64_t parity = 0;
  std::uint64_t overrun = 0;
  std::uint64_t brk = 0;
};

// ClearCommError flags for what was seen since the last query. The counters, when the driver
// keeps them, tell framing from parity errors and show overruns and breaks; a mark they do not
// account for is a framing error on a line without parity and a parity error on one with it.
std::uint32_t LineErrorFlags(std::uint32_t marks, bool parityEnabled,
                             const std::optional<LineCounters>& before,
                             const std::optional<LineCounters>& after);

}  // namespace trevalo
