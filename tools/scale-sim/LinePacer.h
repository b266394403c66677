#pragma once
// A UART's pace for the simulator's output: bytes leave one at a time, each a character time
// after the one before, as a real scale's line carries them. Without it a whole record reaches
// the line in one write, which no serial line can do.
#include <cstdint>
#include <string>

namespace scalesim {

class LinePacer {
 public:
  // The time one character takes at the line's speed and framing.
  void SetCharacterNs(std::int64_t ns) { characterNs_ = ns; }
  // The least silence the line keeps after its last byte before it starts on new ones.
  void SetGapNs(std::int64_t ns) { gapNs_ = ns; }

  // Bytes to send after what is already waiting. On an idle line the first of them leaves no
  // earlier than nowNs, nor before the gap after the last byte sent has passed.
  void Push(const std::string& bytes, std::int64_t nowNs);
  // The bytes whose time has come by nowNs, in order. A process held up longer than a few
  // characters does not burst to catch up: the line goes on from now.
  std::string TakeDue(std::int64_t nowNs);
  // When the next byte is due; -1 when nothing waits.
  std::int64_t NextDueNs() const { return waiting_.empty() ? -1 : nextNs_; }
  // Forgets what waits (the scale switched off).
  void Clear() { waiting_.clear(); }

 private:
  std::int64_t characterNs_ = 1;
  std::int64_t gapNs_ = 0;
  // When the next byte leaves; on an idle line, when the last one ended.
  std::int64_t nextNs_ = 0;
  std::string waiting_;
};

// The character time of a line: start bit, data bits, parity bit and stop bits at its speed.
std::int64_t CharacterNs(int bitsPerCharacter, int baud);

}  // namespace scalesim
