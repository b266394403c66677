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
#include "protocols/RecordFeed.h"
#include "results/ResultsLog.h"
#include "serial/LineErrorMessage.h"
#include "serial/LineTap.h"
#include "serial/Link.h"
#include "serial/LinkState.h"
#include "settings/DeviceSettings.h"

namespace trevalo {

std::int32_t LineErrorCount = 0;

namespace {

// A tick of the digit models keeps looking at the line for up to this long, from its start,
// while bytes come: records are framed by the silences it sees, and a silence is seen only by
// looking during it. The window answers between ticks, so it never waits longer than this.
constexpr std::uint64_t kDigitTickUs = 100000;
// A line that brought nothing for this long is idle: the tick takes one look and returns.
constexpr std::uint64_t kIdleLineUs = 1000000;
// One read of what has arrived takes at most this many bytes.
constexpr std::uint32_t kArrivedChunk = 256;

// What the digit ticks know of the line, kept from tick to tick: a record may come across two.
struct DigitLine {
  bool valid = false;
  std::uint64_t openCount = 0;
  std::int32_t model = -1;
  std::uint64_t takenElsewhere = 0;
  std::uint64_t lastBytesUs = 0;
  std::optional<DigitRecordFramer> framer;
};
DigitLine digitLine;

// The monitor's words for bytes a silence ended without a record.
const char* DropReason(DigitRecordFramer::Drop drop) {
  switch (drop) {
    case DigitRecordFramer::Drop::kShort:
      return "короче записи";
    case DigitRecordFramer::Drop::kLong:
      return "длиннее записи: между записями нет паузы";
    case DigitRecordFramer::Drop::kLineError:
      return "ошибка линии";
    case DigitRecordFramer::Drop::kUnknownStart:
      return "начало записи не видно";
    case DigitRecordFramer::Drop::kNone:
      break;
  }
  return "";
}

// A record framed by the tick, whether or not the window shows it: the series takes every one.
void FeedDigits(const DigitRecordBytes& record, std::uint64_t readMicros) {
  const std::optional<Model> model = ModelAt(ModelIndex);
  if (model) FeedRecord({*model, record.data(), record.size(), readMicros});
}

void TapDigits(const std::string& bytes, const char* reason) {
  if (!LineTapActive() || bytes.empty()) return;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (reason == nullptr) {
    TapRecord(DeviceSettings.SerialNum, data, bytes.size());
  } else {
    TapDropped(DeviceSettings.SerialNum, data, bytes.size(), reason);
  }
}

DigitRecordFramer& FramerForThisTick(std::uint64_t nowUs) {
  DigitLine& d = digitLine;
  if (!d.valid || d.openCount != LinkOpenCount() || d.model != ModelIndex || !d.framer) {
    // Nothing is known of the bytes before the port was opened, or read for another model.
    d = {true, LinkOpenCount(), ModelIndex, InputTakenElsewhere(), 0, std::nullopt};
    d.framer.emplace(LineSilenceMicros(), DeliveryLatencyUs(LineSilenceMicros() / 3),
                     std::min(nowUs, LineQuietSinceMicros()));
  } else if (d.takenElsewhere != InputTakenElsewhere()) {
    // Another step read or purged bytes: where the next record starts is not known.
    d.takenElsewhere = InputTakenElsewhere();
    d.framer->Restart(std::max(LineQuietSinceMicros(), d.lastBytesUs));
  }
  return *d.framer;
}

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
    ShowPortFailureWithTimerOff(ui, lost.what());
    return false;
  }
  const char* message = LineErrorMessage(LineErrors);
  if (message == nullptr) return true;

  PurgeInput();
  if (CountReachesLimit(LineErrorCount, LineErrorLimit)) ShowWithTimerOff(ui, message);
  return false;
}

void ResetDigitPolling() {
  digitLine = {};
}

void PollDigitRecord(AppUi& ui) {
  const std::uint64_t start = PortClockMicros();
  DigitRecordFramer& framer = FramerForThisTick(start);
  DigitLine& line = digitLine;
  std::optional<DigitRecordBytes> record;
  std::uint64_t recordMicros = 0;
  std::uint8_t bytes[kArrivedChunk];
  for (;;) {
    const std::uint64_t now = PortClockMicros();
    const std::uint64_t end = start + kDigitTickUs;
    const bool active = line.lastBytesUs != 0 && now - line.lastBytesUs < kIdleLineUs;
    // Wait for the moment that proves the silence after the bytes taken, or, on a line that is
    // busy, for the next bytes until the tick is over.
    std::uint64_t wait = 0;
    if (now < end) {
      if (const auto due = framer.SilenceDueUs()) {
        wait = *due > now ? std::min(*due, end) - now : 0;
      } else if (active) {
        wait = end - now;
      }
    }
    ArrivedInput input;
    if (!ReadArrived(bytes, kArrivedChunk, wait, input)) {
      ShowPortFailureWithTimerOff(ui, ReadErrorMessage(), PurgeInput);
      return;
    }
    if (input.got > 0) line.lastBytesUs = input.endUs;
    const ArrivedRead read{input.startUs, input.endUs, bytes, input.got, LineErrors != 0};
    if (framer.Take(read)) {
      // The earlier record of a tick that frames two is not shown, but was on the line.
      if (record) {
        TapDigits(std::string(record->begin(), record->end()), nullptr);
        if (AllDigits(*record)) FeedDigits(*record, recordMicros);
      }
      record = framer.Record();
      recordMicros = input.endUs;
    } else if (framer.LastDrop() != DigitRecordFramer::Drop::kNone) {
      TapDigits(framer.LastDropBytes(), DropReason(framer.LastDrop()));
    }
    if (PortClockMicros() >= end) break;
    if (input.got == 0 && !framer.SilenceDueUs() && !active) break;
  }
  if (!record) return;
  std::copy(record->begin(), record->end(), RxBuffer);
  // Noise that happened to come framed like a record is no reading.
  if (!AllDigits(*record)) {
    TapDigits(std::string(record->begin(), record->end()), kDropNotDigits);
    return;
  }
  TapDigits(std::string(record->begin(), record->end()), nullptr);
  FeedDigits(*record, recordMicros);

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
