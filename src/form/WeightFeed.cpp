#include "form/WeightFeed.h"

#include <algorithm>
#include <string_view>

#include "form/Clock.h"
#include "protocols/RecordSample.h"
#include "serial/Link.h"
#include "serial/LinkState.h"

namespace trevalo {

void WeightFeed::Take(const FramedRecord& record) {
  std::optional<WeightSample> sample = SampleOfRecord(
      record.model, std::string_view(reinterpret_cast<const char*>(record.bytes), record.size));
  if (!sample) return;

  const LinkStatus& link = CurrentLinkStatus();
  Source source{record.model, link.serialNum, link.device};
  if (source_ != source) {
    // Another scale, or the same one behind another port: its weights are not mixed in.
    if (source_) series_.Clear();
    source_ = std::move(source);
    judge_ =
        StabilityJudge(interval_.value_or(RecordResolution(record.model).value_or(0)), holdMillis_);
  }

  // The moment the record was read, on the wall clock; the steps hand it over a little later.
  const std::uint64_t now = PortClockMicros();
  const std::uint64_t age = now > record.readMicros ? now - record.readMicros : 0;
  sample->unixMillis = WallMillis() - static_cast<std::int64_t>(age / 1000);
  if (!sample->stableByScale) sample->stable = judge_.Take(sample->unixMillis, sample->weight);
  series_.Append(*sample);

  if (listeners_.empty()) return;
  // A listener may add or remove listeners.
  const std::vector<std::pair<int, Listener>> listeners = listeners_;
  for (const auto& [id, listener] : listeners) listener(*sample);
}

int WeightFeed::AddListener(Listener listener) {
  listeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void WeightFeed::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void WeightFeed::SetStabilityRule(std::optional<double> interval, std::int64_t holdMillis) {
  interval_ = interval;
  holdMillis_ = holdMillis;
  const std::optional<double> resolution =
      source_ ? RecordResolution(source_->model) : std::optional<double>();
  judge_ = StabilityJudge(interval_.value_or(resolution.value_or(0)), holdMillis_);
}

}  // namespace trevalo
