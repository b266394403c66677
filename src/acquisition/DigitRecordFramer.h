#pragma once
// Models 3 and 5 send 18-digit records with no start byte, end byte or check: one record is told
// from the next only by the pause the scale leaves between them. Between the scale's wire and the
// program, a UART's FIFO or a USB adapter hands the bytes over in bursts, so the gaps the program
// sees are not the gaps on the wire.
//
// The framer therefore accepts a record only between two silences it can prove from its reads:
// - each read is stamped before it begins and after it returns; every byte it returns was on the
//   wire by the stamp after (causality);
// - every byte that finished on the wire more than the delivery latency before a read began is
//   returned by that read or an earlier one (completeness, with the declared latency bound);
// - so a read that finds nothing new, begun at least latency + silence after the read that gave
//   the latest byte ended, proves a wire silence of at least that silence after that byte.
// Eighteen bytes between two proven silences, with no line error among them, are one record as
// the scale sent it. Anything else between two silences is dropped whole.
//
// No line carries bytes faster than one a character time: a read that returns more bytes than
// the line could have carried since the last look found nothing (less the latency) does not
// come from such a line but from one with no hardware between (a pseudo-terminal written a
// record at a time). From then on the latency bound is only the machine's own hand-over. A real
// line never shows this, so its proof is unchanged.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace trevalo {

inline constexpr std::size_t kDigitRecordSize = 18;
using DigitRecordBytes = std::array<std::uint8_t, kDigitRecordSize>;

// The longest a byte may take from the end of its character on the wire until a read can take
// it: a 16550's receive FIFO at its 14-byte level holds a byte for up to 13 more characters, a
// USB adapter's latency timer for 16 ms; the driver's hand-over on a loaded machine adds some
// more. A delivery slower than this can make the framer see a silence that was not there.
std::uint64_t DeliveryLatencyUs(std::uint64_t characterUs);
// The same for a source faster than its line.
inline constexpr std::uint64_t kFastSourceLatencyUs = 6000;

// One read of what had arrived: when it began and ended, what it returned, and whether the line
// reported an error with it.
struct ArrivedRead {
  std::uint64_t startUs = 0;
  std::uint64_t endUs = 0;
  const std::uint8_t* bytes = nullptr;
  std::size_t count = 0;
  bool lineError = false;
};

class DigitRecordFramer {
 public:
  // Why the bytes between two proven silences made no record.
  enum class Drop { kNone, kShort, kLong, kLineError, kUnknownStart };

  // silenceUs: the shortest wire gap that separates two records, three character times (longer
  // than any gap inside one). latencyUs: the delivery bound above. Nothing is known of the line
  // before startUs.
  DigitRecordFramer(std::uint64_t silenceUs, std::uint64_t latencyUs, std::uint64_t startUs);

  // Bytes before atUs were taken by someone else, or thrown away: what follows has no known
  // start until the next proven silence.
  void Restart(std::uint64_t atUs);

  // One read. Returns true when it proved the silence that ends a whole record: Record() holds it.
  bool Take(const ArrivedRead& read);

  const DigitRecordBytes& Record() const { return record_; }
  // What the silence the last Take proved ended, when it dropped bytes: why, how many, and the
  // first kKeptBytes of them; kNone otherwise.
  Drop LastDrop() const { return lastDrop_; }
  std::size_t LastDropCount() const { return lastDropCount_; }
  const std::string& LastDropBytes() const { return dropped_; }
  static constexpr std::size_t kKeptBytes = 1000;

  // The moment from which a read that finds nothing new proves the pending silence; nothing
  // when no byte since the last proven silence is waiting for one.
  std::optional<std::uint64_t> SilenceDueUs() const;
  // Bytes taken since the last proven silence.
  std::size_t Pending() const { return count_; }
  // Whether the bytes came faster than the line carries them (see above).
  bool FastSource() const { return fastSource_; }

 private:
  void EndRun(bool complete);

  std::uint64_t silenceUs_;
  std::uint64_t latencyUs_;
  std::uint64_t characterUs_;
  bool fastSource_ = false;
  // The start of the latest read that found nothing, when no read with bytes followed it.
  std::optional<std::uint64_t> emptySinceUs_;
  // The latest byte was on the wire by this moment (or, before any byte, the restart).
  std::uint64_t lastByteByUs_;
  bool silencePending_ = true;
  // The bytes since the last proven silence; startKnown_ false when that silence is not proven.
  bool startKnown_ = false;
  bool lineError_ = false;
  std::size_t count_ = 0;
  std::string run_;
  std::string dropped_;
  DigitRecordBytes record_{};
  Drop lastDrop_ = Drop::kNone;
  std::size_t lastDropCount_ = 0;
};

// Whether every byte is an ASCII digit, as the scale sends them.
bool AllDigits(const DigitRecordBytes& record);

}  // namespace trevalo
