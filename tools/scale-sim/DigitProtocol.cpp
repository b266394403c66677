/*
 * Builds the six-digit fields and 18-digit records the scale sends, and cuts the three-byte
 * commands it receives out of the byte stream. Weight and price are rounded to three and two
 * decimals, cost is derived from both, and each field goes out least significant digit first.
 * DigitCommandParser keeps unconsumed bytes between Feed calls, so a frame split across reads
 * completes on a later call.
 */
#include "DigitProtocol.h"

#include <algorithm>

namespace scalesim {

std::string SixDigitsLsbFirst(std::int64_t value) {
  if (value < 0) value = 0;
  if (value > 999999) value = 999999;
  std::string digits(6, '0');
  for (char& d : digits) {
    // 1234 gives "432100".
    d = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return digits;
}

std::int64_t CostHundredths(Amount netWeight, Amount price) {
  if (netWeight < 0) netWeight = 0;
  const std::int64_t grams = RoundToDecimals(netWeight, 3);
  const std::int64_t cents = RoundToDecimals(price, 2);
  // grams times cents is in hundred-thousandths; adding 500 and dividing by 1000 rounds halves up
  // to hundredths. 1.234 at 12.34 gives (1234 x 1234 + 500) / 1000 = 1523.
  return (grams * cents + 500) / 1000;
}

std::string EncodeDigitRecord(Amount netWeight, Amount price) {
  if (netWeight < 0) netWeight = 0;
  return SixDigitsLsbFirst(RoundToDecimals(netWeight, 3)) +
         SixDigitsLsbFirst(RoundToDecimals(price, 2)) +
         SixDigitsLsbFirst(CostHundredths(netWeight, price));
}

std::string EncodeWholeWeightRecord(Amount netWeight) {
  return SixDigitsLsbFirst(RoundToDecimals(netWeight, 0)) + std::string(12, '0');
}

std::vector<DigitCommand> DigitCommandParser::Feed(std::string_view bytes) {
  buffer_.append(bytes);
  std::vector<DigitCommand> commands;
  std::size_t at = 0;
  auto skip = [&] {
    ++at;
    ++skipped_;
  };
  // A full three-byte header is needed; a shorter tail stays in buffer_ for the next Feed.
  while (buffer_.size() - at >= 3) {
    // A byte that cannot begin a frame is dropped alone and counted, and the search resumes at the
    // next byte.
    if (buffer_[at] != 0 || buffer_[at + 1] != 0) {
      skip();
      continue;
    }
    const char code = buffer_[at + 2];
    if (code == 1 || code == 3) {
      commands.push_back({code == 1 ? DigitCommandKind::Tare : DigitCommandKind::DataRequest});
      at += 3;
    } else if (code == 2) {
      // Hundredths first, thousands last. A non-digit among the digits that have come ends
      // the frame at once, so a frame cut short cannot swallow the command after it.
      const std::size_t have = std::min<std::size_t>(buffer_.size() - at, 9);
      bool digits = true;
      for (std::size_t i = 3; i < have; ++i) {
        const char c = buffer_[at + i];
        if (c < '0' || c > '9') digits = false;
      }
      if (!digits) {
        skip();
        continue;
      }
      // The digits so far are valid but the frame is incomplete, so it stays in buffer_ from at
      // until more bytes come.
      if (have < 9) break;
      std::int64_t cents = 0;
      // Reads bytes 8 down to 3, so the last digit received is the most significant; "432100"
      // yields 1234 hundredths.
      for (std::size_t i = 8; i >= 3; --i) cents = cents * 10 + (buffer_[at + i] - '0');
      commands.push_back({DigitCommandKind::PriceTransfer, cents * (kAmountOne / 100)});
      at += 9;
    } else {
      skip();
    }
  }
  // Only consumed or skipped bytes are dropped.
  buffer_.erase(0, at);
  return commands;
}

}  // namespace scalesim
