#include "acquisition/PollingTimer.h"

#include <algorithm>
#include <optional>

#include "acquisition/DigitRecordFramer.h"
#include "acquisition/SilenceWatch.h"
#include "core/Models.h"
#include "core/ReadingTime.h"
#include "core/TickRules.h"
#include "protocols/ContinuousOutput.h"
#include "protocols/DeliveryGap.h"
#include "protocols/LetterCommands.h"
#include "protocols/Reading.h"
#include "results/ResultsLog.h"
#include "serial/LineErrorMessage.h"
#include "serial/LineTap.h"
#include "serial/Link.h"
#include "serial/LinkState.h"
#include "settings/DeviceSettings.h"

namespace trevalo {

std::int32_t LineErrorCount = 0;

namespace {

// A tick reads at most this many bytes looking for a record: enough to skip the rest of the
// record under way at the purge, a fragment cut by a silence, and then take a whole one. A scale
// that never pauses thus costs a tick no more than the time these bytes take on the line.
constexpr std::size_t kMostBytesPerDigitTick = 3 * kDigitRecordSize;

// The step that follows the watch runs only on data, and data ends the run of error ticks.
bool TakeWaitingBytes() {
  if (BytesWaiting == 0) return false;
  LineErrorCount = 0;
  return true;
}

}  // namespace

bool WatchLineErrors(AppUi& ui) {
  // A failed query reads as no error and nothing waiting (see QueryLineStatus); one that
  // failed because the device went away says so once, as a failed read of a tick does.
  try {
    if (!QueryLineStatusRaisingLoss()) return false;
  } catch (const EPortError& lost) {
    ShowWithTimerOff(ui, lost.what());
    return false;
  }
  const char* message = LineErrorMessage(LineErrors);
  if (message == nullptr) return true;

  PurgeInput();
  if (CountReachesLimit(LineErrorCount, LineErrorLimit)) ShowWithTimerOff(ui, message);
  return false;
}

void PollDigitRecord(AppUi& ui) {
  // Taken before the purge: every byte the purge leaves came after this moment.
  const std::uint64_t start = PortClockMicros();
  PurgeInput();
  // Never longer than a record trickling in one byte per read time-out.
  const std::uint64_t budgetUs =
      std::uint64_t{kDigitRecordSize} * 1000 *
      (PortTimeoutRecord.ReadTotalTimeoutMultiplier + PortTimeoutRecord.ReadTotalTimeoutConstant);
  // A purge on a quiet line keeps what is known of the silence before it: an answer that
  // comes right after the purge still follows a silence.
  DigitRecordFramer framer(LineSilenceMicros(), LineQuietSinceMicros(), start);
  bool complete = false;
  for (std::size_t read = 0; !complete; ++read) {
    if (read == kMostBytesPerDigitTick) return;
    // A byte already waiting tells nothing of the gap before it; the framer needs to know.
    QueryLineStatus();
    const bool queued = BytesWaiting > 0;
    const std::uint64_t readStart = PortClockMicros();
    if (readStart - start > budgetUs) return;
    std::uint8_t byte = 0;
    std::uint32_t got = 0;
    if (!ReadPort(&byte, 1, got)) {
      ShowWithTimerOff(ui, ReadErrorMessage(), PurgeInput);
      return;
    }
    // A time-out drops the partial record.
    if (got == 0) return;
    complete = framer.Take(byte, queued, readStart, PortClockMicros());
  }
  // Noise that happened to come framed like a record is no reading.
  if (!AllDigits(framer.Record())) {
    TapEvent(DeviceSettings.SerialNum, kEventNotADigitRecord);
    return;
  }
  std::copy(framer.Record().begin(), framer.Record().end(), RxBuffer);

  const ModelTraits* model = TraitsAt(ModelIndex);
  const bool wholeWeight = model != nullptr && model->wholeWeight;
  if (wholeWeight) {
    DecodeWholeWeight();
    ui.SetMemoText(WholeWeightText(Reading.Weight));
  } else {
    DecodeDigitRecord();
    ShowReading(ui);
  }
  StampReadingTime(ui);

  if (DeviceSettings.DataNeedSaveReq && Reading.Weight != 0) {
    AppendRaised(wholeWeight ? ValueLine(WholeWeightText(Reading.Weight)) : ReadingValueLine());
  }
}

void Timer1Timer(AppUi& ui) {
  // A lost link has been reported once; the reconnect brings it back, the ticks wait for it.
  if (LinkLost()) return;
  // What the tick reads shows as one row, or as the records framed from it.
  const ReceivedRows rows;
  WatchSilence();
  const std::optional<Model> model = ModelAt(ModelIndex);
  if (!model) return;
  const ModelTraits& traits = TraitsOf(*model);
  switch (traits.polling) {
    case Polling::Records:
      PollDigitRecord(ui);
      break;
    case Polling::Reports:
      if (!WatchLineErrors(ui)) return;
      if (!TakeWaitingBytes()) {
        if (InContinuousMode(traits, DeviceSettings.SettingsMode)) {
          NoteQuietLine(LongestDeliveryGapMicros());
        }
        return;
      }
      if (InContinuousMode(traits, DeviceSettings.SettingsMode)) {
        PollContinuousOutput(*model, ui);
      } else {
        CaptureReport(*model, ui);
      }
      break;
    case Polling::None:
      break;
  }
  WatchSilence();
}

}  // namespace trevalo
