#include "acquisition/SilenceWatch.h"

#include <chrono>
#include <optional>
#include <utility>

#include "core/Models.h"
#include "core/ReadingTime.h"
#include "serial/Link.h"
#include "serial/LinkState.h"
#include "settings/DeviceSettings.h"

namespace trevalo {
namespace {

std::function<std::uint64_t()>& Clock() {
  static std::function<std::uint64_t()> clock;
  return clock;
}

std::uint64_t NowMs() {
  if (Clock()) return Clock()();
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// What the last look saw: the open it belonged to, the readings taken, and since when.
struct Seen {
  bool valid = false;
  std::uint64_t openCount = 0;
  std::int32_t model = -1;
  std::uint64_t readings = 0;
  std::uint64_t since = 0;
  // Received bytes as last counted, and when that count last grew.
  std::uint64_t bytes = 0;
  std::uint64_t bytesAt = 0;
};
Seen seen;

}  // namespace

bool IsPollingModel() {
  const std::optional<Model> model = ModelAt(ModelIndex);
  if (!model) return false;
  const ModelTraits& traits = TraitsOf(*model);
  switch (traits.polling) {
    case Polling::Records:
      return true;
    case Polling::Reports:
      return InContinuousMode(traits, DeviceSettings.SettingsMode);
    case Polling::None:
      break;
  }
  return false;
}

void WatchSilence() {
  const std::uint64_t now = NowMs();
  // A new open, another model or mode: the watch starts again from now.
  if (!IsPollingModel() || !seen.valid || seen.openCount != LinkOpenCount() ||
      seen.model != ModelIndex) {
    seen = {true, LinkOpenCount(), ModelIndex, ReadingsTaken, now, BytesReceivedCount(), 0};
    NoteScaleSilent(false);
    return;
  }
  if (BytesReceivedCount() != seen.bytes) {
    seen.bytes = BytesReceivedCount();
    seen.bytesAt = now;
  }
  if (ReadingsTaken != seen.readings) {
    seen.readings = ReadingsTaken;
    seen.since = now;
    NoteScaleSilent(false);
  } else if (now - seen.since >= kSilenceLimitMs) {
    // Bytes within the last stretch of that length: the scale talks, but its records cannot be
    // told apart (digit records, framed by pauses) or none of them is whole and right (status
    // records, framed by their start and end bytes).
    const std::optional<Model> model = ModelAt(ModelIndex);
    const bool bytesArrive = seen.bytesAt > seen.since && now - seen.bytesAt < kSilenceLimitMs;
    const bool digits = model && TraitsOf(*model).polling == Polling::Records;
    NoteScaleSilent(true, !bytesArrive ? LinkCondition::kSilent
                          : digits     ? LinkCondition::kUnframed
                                       : LinkCondition::kNoRecords);
  }
}

std::function<std::uint64_t()> SetSilenceClock(std::function<std::uint64_t()> clock) {
  return std::exchange(Clock(), std::move(clock));
}

void ResetSilenceWatch() {
  seen = {};
}

}  // namespace trevalo
