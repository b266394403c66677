#pragma once
// The scale's side of the three-byte command protocol (models 0, 3, 5): the commands it
// receives and the 18-digit records it sends.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Amount.h"

namespace scalesim {

// A value as six ASCII digits, least significant first; clamped to 0..999999.
std::string SixDigitsLsbFirst(std::int64_t value);

// Models 0 and 3: weight with three decimals, unit price and cost with two, in this order.
// A negative net weight has no form in the record and goes as zero.
std::string EncodeDigitRecord(Amount netWeight, Amount price);
// Cost as the record carries it: weight x price in hundredths, halves up.
std::int64_t CostHundredths(Amount netWeight, Amount price);
// Model 5: the whole weight in bytes 0 to 5, then twelve "0".
std::string EncodeWholeWeightRecord(Amount netWeight);

enum class DigitCommandKind { Tare, PriceTransfer, DataRequest };
struct DigitCommand {
  DigitCommandKind kind;
  Amount price = 0;  // price transfer only
};

// Cuts the received byte stream into commands. Frames may arrive split across reads; bytes
// that start no known frame, and price frames whose digits are not digits, are skipped.
class DigitCommandParser {
 public:
  std::vector<DigitCommand> Feed(std::string_view bytes);
  // Bytes skipped so far as not being part of any frame.
  std::size_t Skipped() const { return skipped_; }

 private:
  std::string buffer_;
  std::size_t skipped_ = 0;
};

}  // namespace scalesim
