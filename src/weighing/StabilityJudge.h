#pragma once
// The program's own rule of a stable weight, for records that carry no flag of the scale's:
// the readings of at least the last hold time lie within one interval d of each other.
#include <cstdint>
#include <deque>

namespace trevalo {

class StabilityJudge {
 public:
  static constexpr std::int64_t kDefaultHoldMillis = 2000;

  // interval: d in the scale's unit (0: the readings must be equal).
  explicit StabilityJudge(double interval = 0, std::int64_t holdMillis = kDefaultHoldMillis);

  // Both start the judgement afresh.
  void SetInterval(double interval);
  void SetHoldMillis(std::int64_t holdMillis);
  double Interval() const { return interval_; }
  std::int64_t HoldMillis() const { return holdMillis_; }

  // Takes the next reading and judges it: stable when every reading since one taken at least
  // the hold time ago, this one included, lies within one interval of the others. A pause in
  // the readings longer than the hold time, or a clock set back, starts the run again: weight
  // nobody saw is no steady weight.
  bool Take(std::int64_t unixMillis, double weight);
  void Reset();

 private:
  struct Point {
    std::uint64_t order;
    std::int64_t millis;
    double weight;
  };
  bool WithinInterval(double low, double high) const;
  void DropFirst();

  double interval_;
  std::int64_t holdMillis_;
  // The run: the readings back to the latest one at least the hold time old, while they lie
  // within one interval; their extremes are kept in monotonic queues.
  std::deque<Point> run_;
  std::deque<Point> lows_;
  std::deque<Point> highs_;
  std::uint64_t taken_ = 0;
};

}  // namespace trevalo
