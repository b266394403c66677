#include "protocols/StatusRecordFramer.h"

#include "protocols/ContinuousOutput.h"

namespace trevalo {
namespace {

constexpr char kStx = 0x02;
constexpr char kCr = 0x0D;
constexpr std::size_t kEndByte = 16;

}  // namespace

StatusRecordFramer::StatusRecordFramer(std::size_t length, bool checked, std::uint8_t dataBits)
    : length_(length), checked_(checked), dataBits_(dataBits) {}

bool StatusRecordFramer::MayStartAt(std::size_t i) const {
  if (held_[i] != kStx) return false;
  return held_.size() - i <= kEndByte || held_[i + kEndByte] == kCr;
}

std::vector<StatusRecordFramer::Piece> StatusRecordFramer::Take(const std::uint8_t* bytes,
                                                                std::size_t count) {
  held_.append(reinterpret_cast<const char*>(bytes), count);
  std::vector<Piece> pieces;
  std::size_t junkFrom = 0;
  std::size_t i = 0;
  const auto flushJunk = [&](std::size_t upTo) {
    if (upTo > junkFrom) pieces.push_back({Kind::kJunk, held_.substr(junkFrom, upTo - junkFrom)});
  };
  while (i < held_.size()) {
    if (!MayStartAt(i)) {
      ++i;
      continue;
    }
    // A possible start whose record has not all come: kept for the next bytes.
    if (held_.size() - i < length_) break;
    flushJunk(i);
    const auto* record = reinterpret_cast<const std::uint8_t*>(held_.data() + i);
    const bool ok = !checked_ || RecordChecksumOk(record, dataBits_);
    pieces.push_back({ok ? Kind::kRecord : Kind::kBadCheck, held_.substr(i, length_)});
    i += length_;
    junkFrom = i;
  }
  flushJunk(i);
  held_.erase(0, i);
  return pieces;
}

std::string StatusRecordFramer::Drop() {
  std::string held;
  held.swap(held_);
  return held;
}

}  // namespace trevalo
