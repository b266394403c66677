#include "weighing/StabilityJudge.h"

#include <cmath>

namespace trevalo {

StabilityJudge::StabilityJudge(double interval, std::int64_t holdMillis)
    : interval_(interval), holdMillis_(holdMillis) {}

void StabilityJudge::SetInterval(double interval) {
  interval_ = interval;
  Reset();
}

void StabilityJudge::SetHoldMillis(std::int64_t holdMillis) {
  holdMillis_ = holdMillis;
  Reset();
}

void StabilityJudge::Reset() {
  run_.clear();
  lows_.clear();
  highs_.clear();
}

bool StabilityJudge::WithinInterval(double low, double high) const {
  // Decimal weights come as binary fractions: 1.235 - 1.234 is a hair above 0.001.
  const double slack = 1e-9 * (std::fabs(interval_) + std::fabs(low) + std::fabs(high));
  return high - low <= interval_ + slack;
}

void StabilityJudge::DropFirst() {
  const std::uint64_t leaving = run_.front().order;
  run_.pop_front();
  if (lows_.front().order <= leaving) lows_.pop_front();
  if (highs_.front().order <= leaving) highs_.pop_front();
}

bool StabilityJudge::Take(std::int64_t unixMillis, double weight) {
  if (!std::isfinite(weight)) {
    Reset();
    return false;
  }
  if (!run_.empty() &&
      (unixMillis < run_.back().millis || unixMillis - run_.back().millis > holdMillis_)) {
    Reset();
  }
  const Point point{taken_++, unixMillis, weight};
  run_.push_back(point);
  while (!lows_.empty() && lows_.back().weight >= weight) lows_.pop_back();
  lows_.push_back(point);
  while (!highs_.empty() && highs_.back().weight <= weight) highs_.pop_back();
  highs_.push_back(point);

  // Readings before the latest one that is at least the hold time old say nothing more; the
  // earliest also leave while the rest do not lie within one interval.
  while (run_.size() > 1 && (run_[1].millis <= unixMillis - holdMillis_ ||
                             !WithinInterval(lows_.front().weight, highs_.front().weight))) {
    DropFirst();
  }
  return unixMillis - run_.front().millis >= holdMillis_;
}

}  // namespace trevalo
