// The processor cost of one polling tick that reads, decodes and shows a reading, on the
// scripted line (its waits move a virtual clock, so only the program's own work is timed):
// ICS NT's digit record and Wildcat's continuous status record; each without the weight series
// and with it fed as the window's logic feeds it (every framed record decoded, stamped, judged
// and appended).
#include <optional>
#include <string>

#include "acquisition/PollingTimer.h"
#include "form/WeightFeed.h"
#include "protocols/RecordFeed.h"
#include "serial/Link.h"
#include "serial/fake/FakeSerialPort.h"
#include "settings/DeviceSettings.h"
#include "support/FakeUi.h"
#include "support/Measure.h"
#include "support/ProgramState.h"

namespace {

using trevalo::test::FakeUi;

// 0,125 kg at 12,34 costing 1,54, each field least significant digit first.
const std::string kDigitRecord = "521000432100451000";
// 0012.34 kg net, tare 0005.00.
const std::string kStatusRecord(
    "\x02\x34\x31\x20"
    "001234"
    "000500"
    "\x0D",
    17);

// ICS NT's tick discards what waits and then reads, so its record must come during the read;
// Wildcat's tick reads only what already waits.
enum class Arrival { kDuringTheRead, kBeforeTheTick };

void MeasureTicks(const std::string& name, std::int32_t model, const char* mode,
                  const std::string& record, Arrival arrival, bool fed) {
  trevalo::test::ResetProgramState();
  std::optional<trevalo::WeightFeed> feed;
  if (fed) {
    feed.emplace();
    trevalo::SetRecordFeed([&](const trevalo::FramedRecord& framed) { feed->Take(framed); });
  }
  auto line = trevalo::InstallFakeSerial();
  FakeUi ui;
  ui.onDelay = [&](std::uint32_t ms) { line->Advance(ms); };
  trevalo::ModelIndex = model;
  trevalo::DeviceSettings.SerialNum = 3;
  trevalo::DeviceSettings.SettingsMode = mode;
  trevalo::DeviceSettings.SettingsChkSum = false;
  trevalo::OpenPort(ui);

  const auto tick = [&] {
    // The record comes after a pause, as a scale between two records sends it.
    line->ArriveAt(line->Now() + 20, record);
    if (arrival == Arrival::kBeforeTheTick) line->Advance(100);
    trevalo::Timer1Timer(ui);
    if (arrival == Arrival::kDuringTheRead) line->Advance(100);
  };
  trevalo::bench::Report(name + (fed ? ", series fed" : ", no series") + ", wall time per tick",
                         trevalo::bench::WallTimes(200, 5000, tick), "ms");
  if (ui.readingTime.empty()) std::printf("  (no reading was shown: the figures are not valid)\n");
  if (fed && feed->Series().Size() < 5000) {
    std::printf("  (the series missed readings: the figures are not valid)\n");
  }
  trevalo::SetRecordFeed({});
  trevalo::ResetLink();
  trevalo::UninstallFakeSerial();
}

}  // namespace

int main() {
  for (bool fed : {false, true}) {
    MeasureTicks("ICS NT digit record", 3, trevalo::kModeRequest, kDigitRecord,
                 Arrival::kDuringTheRead, fed);
    MeasureTicks("Wildcat continuous record", 1, trevalo::kModeContinuous, kStatusRecord,
                 Arrival::kBeforeTheTick, fed);
  }
  return 0;
}
