#pragma once
// The session's weight readings, kept compactly so that a long day of them fits in memory: per
// reading a time offset, the weight and a byte of flags (the unit price and cost only where the
// model gives them), and the records' bytes one after another in a growing buffer. Storage
// grows by blocks of readings that never move, so an append never copies what is kept, and a
// view of a reading's record stays good while the reading is kept.
//
// Indices run from 0 (the oldest reading kept) to Size() - 1. The series keeps at most Limit()
// readings: past it the oldest block of readings goes (Dropped() counts them), so a program left
// running for days does not eat the machine's memory. Times never go back within a series: a
// reading stamped before the previous one is kept at the previous one's time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "weighing/WeightSample.h"

namespace trevalo {

// The flags byte of a reading (WeightSeries::Flags).
namespace reading_flag {
inline constexpr std::uint8_t kStable = 0x01;
inline constexpr std::uint8_t kStableByScale = 0x02;  // judged by the scale's own flag
inline constexpr std::uint8_t kOverload = 0x04;
inline constexpr std::uint8_t kPrice = 0x08;  // the reading has a unit price
inline constexpr std::uint8_t kCost = 0x10;   // the reading has a cost
inline constexpr unsigned kUnitShift = 5;     // bits 5-6: the WeightUnit
inline constexpr std::uint8_t kUnitMask = 0x60;
}  // namespace reading_flag

class WeightSeries {
 public:
  // Readings per block of storage.
  static constexpr std::size_t kBlockReadings = 4096;
  // Two long days at ten readings a second.
  static constexpr std::size_t kDefaultLimit = 1800000;

  WeightSeries();
  ~WeightSeries();
  WeightSeries(WeightSeries&&) noexcept;
  WeightSeries& operator=(WeightSeries&&) noexcept;
  WeightSeries(const WeightSeries&) = delete;
  WeightSeries& operator=(const WeightSeries&) = delete;

  void Append(const WeightSample& sample);
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  // The whole reading, its record copied.
  WeightSample At(std::size_t i) const;
  // Forgets every reading and starts a new series (Generation() changes).
  void Clear();

  // Fast accessors, nothing copied; i < Size().
  // Milliseconds since StartMillis(); never less than the reading before's.
  std::uint32_t OffsetMillis(std::size_t i) const;
  std::int64_t UnixMillis(std::size_t i) const { return start_ + OffsetMillis(i); }
  double Weight(std::size_t i) const;
  std::uint8_t Flags(std::size_t i) const;
  bool Stable(std::size_t i) const { return (Flags(i) & reading_flag::kStable) != 0; }
  WeightUnit Unit(std::size_t i) const {
    return static_cast<WeightUnit>((Flags(i) & reading_flag::kUnitMask) >>
                                   reading_flag::kUnitShift);
  }
  // The record as received; good until the reading is dropped or the series cleared.
  std::string_view Raw(std::size_t i) const;
  // The first reading at or after offset (Size() when none): readings are in time order.
  std::size_t FirstAtOrAfter(std::uint32_t offsetMillis) const;

  // The wall-clock time that offsets count from: the first reading's since the series began
  // (it stays when old readings are dropped). 0 while the series has had no reading.
  std::int64_t StartMillis() const { return start_; }
  // Changes with every Clear, so that a reader who kept an index knows it is void.
  std::uint64_t Generation() const { return generation_; }
  // Readings dropped from the front since the series began: Dropped() + Size() readings have
  // been appended.
  std::uint64_t Dropped() const { return dropped_; }
  std::size_t Limit() const { return limit_; }
  // At least two blocks' worth; takes effect at the next append.
  void SetLimit(std::size_t readings);

  // Bytes the series holds on the heap (its blocks, their records' buffers).
  std::size_t BytesHeld() const;

 private:
  struct Block;
  const Block& BlockOf(std::size_t i) const { return *blocks_[i / kBlockReadings]; }
  void DropOldestBlock();

  std::vector<std::unique_ptr<Block>> blocks_;
  std::size_t size_ = 0;
  std::int64_t start_ = 0;
  std::uint32_t lastOffset_ = 0;
  std::uint64_t generation_ = 0;
  std::uint64_t dropped_ = 0;
  std::size_t limit_ = kDefaultLimit;
};

}  // namespace trevalo
