#pragma once
// Finds the continuous status records of models 1 and 2 in what the line hands over, however
// it is cut: a UART's FIFO or a USB adapter delivers a record in pieces, several records at
// once, or a record's end with the next one's start. A record is taken only where it begins
// with STX and has CR as its end byte, so a read that starts inside a record never yields one;
// a record's first bytes wait for the rest across ticks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace trevalo {

class StatusRecordFramer {
 public:
  // length: 17, or 18 with the check character; checked: the check character is tested;
  // dataBits: the line's, for the test.
  StatusRecordFramer(std::size_t length, bool checked, std::uint8_t dataBits);

  enum class Kind {
    kRecord,    // a whole record
    kBadCheck,  // a whole record whose check character is wrong
    kJunk,      // bytes that belong to no record
  };
  struct Piece {
    Kind kind;
    std::string bytes;
  };
  // Takes newly read bytes; returns what they complete, in order. The first bytes of a record
  // still under way are kept (Held).
  std::vector<Piece> Take(const std::uint8_t* bytes, std::size_t count);
  // Forgets the bytes held, returning them: what follows is no continuation of them.
  std::string Drop();
  const std::string& Held() const { return held_; }
  std::size_t Length() const { return length_; }

 private:
  // Whether a record may start at i of held_ as far as its bytes have come.
  bool MayStartAt(std::size_t i) const;

  std::size_t length_;
  bool checked_;
  std::uint8_t dataBits_;
  std::string held_;
};

}  // namespace trevalo
