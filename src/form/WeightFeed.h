#pragma once
// The session's weight series and the way readings come into it: every weight record the
// program frames (RecordFeed) becomes a sample, stamped with the wall-clock time it was read,
// judged stable by the scale's own flag or else by the program's rule, appended, and told to
// the listeners.
//
// One series holds one scale's readings: the first reading that comes from another model, port
// or device than the readings before it starts a new series (WeightSeries::Clear, so its
// Generation changes); until then the earlier readings stay, for a window to show or export.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "protocols/RecordFeed.h"
#include "weighing/StabilityJudge.h"
#include "weighing/WeightSeries.h"

namespace trevalo {

class WeightFeed {
 public:
  using Listener = std::function<void(const WeightSample&)>;

  WeightFeed() = default;
  WeightFeed(const WeightFeed&) = delete;
  WeightFeed& operator=(const WeightFeed&) = delete;

  WeightSeries& Series() { return series_; }
  const WeightSeries& Series() const { return series_; }

  // A framed record: appended when its weight is a number.
  void Take(const FramedRecord& record);

  // Called after each append with the reading appended. Returns the listener's id.
  int AddListener(Listener listener);
  void RemoveListener(int id);

  // The program's rule for records without the scale's flag: readings within interval for
  // holdMillis. No interval: one unit of the record's last digit (0,001 kg for Tiger 15 and
  // ICS NT, 1 for ICS AW), until the user gives the scale's d. Readings already taken keep
  // their judgement.
  void SetStabilityRule(std::optional<double> interval,
                        std::int64_t holdMillis = StabilityJudge::kDefaultHoldMillis);

 private:
  struct Source {
    Model model = Model::Tiger15;
    std::int32_t serialNum = 0;
    std::string device;
    bool operator==(const Source&) const = default;
  };

  WeightSeries series_;
  std::optional<Source> source_;
  std::optional<double> interval_;
  std::int64_t holdMillis_ = StabilityJudge::kDefaultHoldMillis;
  StabilityJudge judge_;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextListener_ = 1;
};

}  // namespace trevalo
