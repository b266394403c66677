#include "weighing/WeightSeries.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace trevalo {

struct WeightSeries::Block {
  std::uint32_t offsets[kBlockReadings];
  double weights[kBlockReadings];
  std::uint8_t flags[kBlockReadings];
  // Where each reading's record ends in raw; it begins where the one before ends.
  std::uint32_t rawEnds[kBlockReadings];
  std::vector<char> raw;
  // Unit price and cost, two a reading, made when a reading of the block first has either.
  std::unique_ptr<double[]> money;
};

WeightSeries::WeightSeries() = default;
WeightSeries::~WeightSeries() = default;
WeightSeries::WeightSeries(WeightSeries&&) noexcept = default;
WeightSeries& WeightSeries::operator=(WeightSeries&&) noexcept = default;

void WeightSeries::Clear() {
  blocks_.clear();
  size_ = 0;
  start_ = 0;
  lastOffset_ = 0;
  dropped_ = 0;
  ++generation_;
}

void WeightSeries::SetLimit(std::size_t readings) {
  limit_ = std::max(readings, 2 * kBlockReadings);
}

void WeightSeries::DropOldestBlock() {
  blocks_.erase(blocks_.begin());
  size_ -= kBlockReadings;
  dropped_ += kBlockReadings;
}

void WeightSeries::Append(const WeightSample& sample) {
  if (size_ == 0 && dropped_ == 0) start_ = sample.unixMillis;
  std::int64_t offset = sample.unixMillis - start_;
  if (offset > std::numeric_limits<std::uint32_t>::max()) {
    // Seven weeks after the series began: it begins again here.
    Clear();
    start_ = sample.unixMillis;
    offset = 0;
  }
  const std::uint32_t kept = std::max<std::int64_t>(offset, lastOffset_);
  lastOffset_ = kept;

  while (size_ >= limit_ && blocks_.size() > 1) DropOldestBlock();
  const std::size_t slot = size_ % kBlockReadings;
  if (slot == 0) {
    // The block before is full: its records' buffer gives back what it does not use, and the
    // new one starts at its size.
    std::size_t expected = 0;
    if (!blocks_.empty()) {
      std::vector<char>& before = blocks_.back()->raw;
      before.shrink_to_fit();
      expected = before.size();
    }
    // Left unset: every slot is written before it is read.
    blocks_.push_back(std::unique_ptr<Block>(new Block));
    blocks_.back()->raw.reserve(expected);
  }
  Block& block = *blocks_.back();

  std::uint8_t flags =
      static_cast<std::uint8_t>(static_cast<unsigned>(sample.unit) << reading_flag::kUnitShift);
  if (sample.stable) flags |= reading_flag::kStable;
  if (sample.stableByScale) flags |= reading_flag::kStableByScale;
  if (sample.overload) flags |= reading_flag::kOverload;
  if (sample.price || sample.cost) {
    if (!block.money) block.money = std::make_unique_for_overwrite<double[]>(2 * kBlockReadings);
    if (sample.price) flags |= reading_flag::kPrice;
    if (sample.cost) flags |= reading_flag::kCost;
    block.money[2 * slot] = sample.price.value_or(0);
    block.money[2 * slot + 1] = sample.cost.value_or(0);
  }
  block.raw.insert(block.raw.end(), sample.raw.begin(), sample.raw.end());
  block.offsets[slot] = kept;
  block.weights[slot] = sample.weight;
  block.flags[slot] = flags;
  block.rawEnds[slot] = static_cast<std::uint32_t>(block.raw.size());
  ++size_;
}

std::uint32_t WeightSeries::OffsetMillis(std::size_t i) const {
  return BlockOf(i).offsets[i % kBlockReadings];
}

double WeightSeries::Weight(std::size_t i) const {
  return BlockOf(i).weights[i % kBlockReadings];
}

std::uint8_t WeightSeries::Flags(std::size_t i) const {
  return BlockOf(i).flags[i % kBlockReadings];
}

std::string_view WeightSeries::Raw(std::size_t i) const {
  const Block& block = BlockOf(i);
  const std::size_t slot = i % kBlockReadings;
  const std::uint32_t begin = slot == 0 ? 0 : block.rawEnds[slot - 1];
  return {block.raw.data() + begin, block.rawEnds[slot] - begin};
}

WeightSample WeightSeries::At(std::size_t i) const {
  const Block& block = BlockOf(i);
  const std::size_t slot = i % kBlockReadings;
  const std::uint8_t flags = block.flags[slot];
  WeightSample sample;
  sample.unixMillis = start_ + block.offsets[slot];
  sample.weight = block.weights[slot];
  sample.stable = (flags & reading_flag::kStable) != 0;
  sample.stableByScale = (flags & reading_flag::kStableByScale) != 0;
  sample.overload = (flags & reading_flag::kOverload) != 0;
  sample.unit =
      static_cast<WeightUnit>((flags & reading_flag::kUnitMask) >> reading_flag::kUnitShift);
  if (flags & reading_flag::kPrice) sample.price = block.money[2 * slot];
  if (flags & reading_flag::kCost) sample.cost = block.money[2 * slot + 1];
  sample.raw = std::string(Raw(i));
  return sample;
}

std::size_t WeightSeries::FirstAtOrAfter(std::uint32_t offsetMillis) const {
  std::size_t low = 0;
  std::size_t high = size_;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (OffsetMillis(middle) < offsetMillis) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

std::size_t WeightSeries::BytesHeld() const {
  std::size_t bytes = blocks_.capacity() * sizeof(blocks_[0]);
  for (const auto& block : blocks_) {
    bytes += sizeof(Block) + block->raw.capacity();
    if (block->money) bytes += 2 * kBlockReadings * sizeof(double);
  }
  return bytes;
}

}  // namespace trevalo
