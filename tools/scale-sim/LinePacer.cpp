#include "LinePacer.h"

#include <algorithm>

namespace scalesim {
namespace {

// Late by more than this many characters: start afresh instead of sending them back to back.
constexpr std::int64_t kMostCatchUpCharacters = 4;

}  // namespace

void LinePacer::Push(const std::string& bytes, std::int64_t nowNs) {
  if (bytes.empty()) return;
  if (waiting_.empty()) nextNs_ = std::max(nextNs_ + gapNs_, nowNs);
  waiting_ += bytes;
}

std::string LinePacer::TakeDue(std::int64_t nowNs) {
  if (!waiting_.empty() && nowNs - nextNs_ > kMostCatchUpCharacters * characterNs_) {
    nextNs_ = nowNs;
  }
  std::size_t due = 0;
  while (due < waiting_.size() && nextNs_ <= nowNs) {
    ++due;
    nextNs_ += characterNs_;
  }
  std::string out = waiting_.substr(0, due);
  waiting_.erase(0, due);
  return out;
}

std::int64_t CharacterNs(int bitsPerCharacter, int baud) {
  return std::int64_t{bitsPerCharacter} * 1000000000 / std::max(1, baud);
}

}  // namespace scalesim
