#include "protocols/ContinuousOutput.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/Cp1251.h"
#include "core/ReadingTime.h"
#include "core/TickRules.h"
#include "protocols/RecordFeed.h"
#include "protocols/StatusRecordFramer.h"
#include "results/ResultsLog.h"
#include "serial/LineTap.h"
#include "serial/Link.h"
#include "serial/LinkState.h"
#include "settings/DeviceSettings.h"

namespace trevalo {

std::int32_t ChecksumErrorCount = 0;

namespace {

constexpr std::size_t kRecordBody = 17;  // what the check byte covers
constexpr std::size_t kRecordWithCheck = 18;

enum Offset : std::size_t {
  kStatusA = 1,
  kStatusB = 2,
  kStatusC = 3,
  kWeightDigits = 4,
  kTareDigits = 10,
  kCheckByte = 17,
};

// Six characters as they came, with "." before the last code - 2 of them for codes 3 to 7.
std::string PlaceDigits(const std::uint8_t* digits, unsigned pointCode) {
  std::string text(reinterpret_cast<const char*>(digits), 6);
  if (pointCode >= 3) text.insert(8 - pointCode, ".");
  return text;
}

}  // namespace

bool RecordChecksumOk(const std::uint8_t* record, std::uint8_t dataBits) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < kRecordBody; ++i) sum += record[i];
  const unsigned low7 = sum & 0x7F;
  const std::uint8_t expected = static_cast<std::uint8_t>(128 - low7);
  if (record[kCheckByte] == expected) return true;
  // A scale on a 7-bit line cannot send 0x80 and sends 0x00 in its place. An 8-bit line
  // carries 0x80 as it is: there a 0x00 is a line that delivers nothing but NUL bytes.
  return dataBits == 7 && low7 == 0 && record[kCheckByte] == 0x00;
}

ContinuousRecord DecodeContinuousRecord(const std::uint8_t* record, Model model) {
  const unsigned pointCode = record[kStatusA] & 0x07;
  const std::uint8_t flags = record[kStatusB];
  ContinuousRecord fields;
  if (model == Model::Wildcat && (record[kStatusC] & 0x01)) {
    fields.unit = " g";
  } else if (flags & 0x10) {
    fields.unit = " kg";
  }
  fields.negative = (flags & 0x02) != 0;
  fields.weight = PlaceDigits(record + kWeightDigits, pointCode);
  fields.tare = PlaceDigits(record + kTareDigits, pointCode);
  fields.net = (flags & 0x01) != 0;
  fields.overload = (flags & 0x04) != 0;
  fields.unstable = (flags & 0x08) != 0;
  fields.notZeroed = (flags & 0x40) != 0;
  return fields;
}

std::string FormatContinuousRecord(const std::uint8_t* record, Model model) {
  static const std::string kOverload = Utf8ToCp1251("Перевес ");
  static const std::string kUnstable = Utf8ToCp1251("Вес нестабильный ");
  static const std::string kNotZeroed = Utf8ToCp1251("Не обнулен при включении ");

  const ContinuousRecord fields = DecodeContinuousRecord(record, model);
  std::string text = fields.negative ? "-" : " ";
  text += fields.weight;
  text += fields.unit;
  text += fields.net ? " N\r\n" : " B\r\n";
  text += " ";
  text += fields.tare;
  text += fields.unit;
  text += " T\r\n";
  if (fields.overload) text += kOverload;
  if (fields.unstable) text += kUnstable;
  if (fields.notZeroed) text += kNotZeroed;
  return text;
}

namespace {

// The records gathered across ticks, and what they were gathered under: a framer is good only
// while it alone has read the line since its last read, on the same open of the port.
struct Gathering {
  std::optional<StatusRecordFramer> framer;
  Model model = Model::Wildcat;
  bool checked = false;
  std::uint8_t dataBits = 8;
  std::uint64_t openCount = 0;
  std::uint64_t takenAfterRead = 0;  // InputTakenElsewhere() just after the framer's read
  std::uint64_t quietAfterRead = 0;  // LineQuietSinceMicros() just after the framer's read
  std::string shown;                 // the record shown last
};

Gathering& Gathered() {
  static Gathering gathering;
  return gathering;
}

constexpr const char* kNotARecord = "не часть записи";
constexpr const char* kBadCheck = "контрольная сумма неверна";
constexpr const char* kCutShort = "запись оборвалась";

void TapDroppedBytes(const std::string& bytes, const char* reason) {
  if (!LineTapActive() || bytes.empty()) return;
  TapDropped(DeviceSettings.SerialNum, reinterpret_cast<const std::uint8_t*>(bytes.data()),
             bytes.size(), reason);
}

void DropHeld(Gathering& g) {
  if (g.framer) TapDroppedBytes(g.framer->Drop(), kCutShort);
}

// The framer for this model and line, new when anything changed or something else (a purge, a
// reopened port, a command's read) took bytes since its last read: what it holds would not go
// on with what comes now.
StatusRecordFramer& FramerFor(Model model, std::size_t length, bool checked) {
  Gathering& g = Gathered();
  const bool same = g.framer && g.model == model && g.framer->Length() == length &&
                    g.checked == checked && g.dataBits == PortLineConfig.byteSize &&
                    g.openCount == LinkOpenCount() && g.takenAfterRead == InputTakenElsewhere();
  if (!same) {
    DropHeld(g);
    g.framer.emplace(length, checked, PortLineConfig.byteSize);
    g.model = model;
    g.checked = checked;
    g.dataBits = PortLineConfig.byteSize;
    g.openCount = LinkOpenCount();
  }
  return *g.framer;
}

void FailChecksum(AppUi& ui) {
  if (!CountReachesLimit(ChecksumErrorCount, ChecksumErrorLimit)) return;
  DropHeld(Gathered());
  ShowWithTimerOff(ui, "Ошибка контрольной суммы", PurgeInput);
}

}  // namespace

const std::string& LastStatusRecord() {
  return Gathered().shown;
}

void ForgetStatusRecords() {
  Gathering& g = Gathered();
  g.framer.reset();
  g.shown.clear();
}

void NoteQuietLine(std::uint64_t quietMicros) {
  Gathering& g = Gathered();
  if (!g.framer || g.framer->Held().empty() || g.openCount != LinkOpenCount()) return;
  if (PortClockMicros() - g.quietAfterRead > quietMicros) DropHeld(g);
}

void PollContinuousOutput(Model model, AppUi& ui) {
  // Wildcat sends the check character only when set to; Kingbird always sends it, unchecked.
  const bool wildcat = model == Model::Wildcat;
  const bool checked = wildcat && DeviceSettings.SettingsChkSum;
  const std::size_t length = (wildcat && !checked) ? kRecordBody : kRecordWithCheck;
  StatusRecordFramer& framer = FramerFor(model, length, checked);

  // What has arrived, at once: a record that comes in pieces is gathered across ticks, where a
  // read waiting for it whole would be cut by the gaps between the pieces. More than the
  // buffer holds is left for the next tick.
  const std::uint32_t wanted = std::min<std::uint32_t>(BytesWaiting, kBufferSize);
  std::uint32_t got = 0;
  if (!ReadPort(RxBuffer, wanted, got)) {
    DropHeld(Gathered());
    ShowPortFailureWithTimerOff(ui, ReadErrorMessage(), PurgeInput);
    return;
  }
  // The framer's own read is counted among the reads that take bytes; only later ones are
  // someone else's.
  Gathered().takenAfterRead = InputTakenElsewhere();
  Gathered().quietAfterRead = LineQuietSinceMicros();
  const std::uint64_t readMicros = PortClockMicros();
  const std::vector<StatusRecordFramer::Piece> pieces = framer.Take(RxBuffer, got);

  // Every record is told to the tap; the newest good one is shown, as one record a tick is.
  const StatusRecordFramer::Piece* newest = nullptr;
  std::size_t junk = 0;
  bool badCheck = false;
  for (const auto& piece : pieces) {
    switch (piece.kind) {
      case StatusRecordFramer::Kind::kRecord:
        newest = &piece;
        if (LineTapActive()) {
          TapRecord(DeviceSettings.SerialNum,
                    reinterpret_cast<const std::uint8_t*>(piece.bytes.data()), piece.bytes.size());
        }
        // Every record goes to the series, also those a newer one keeps from the window.
        FeedRecord({model, reinterpret_cast<const std::uint8_t*>(piece.bytes.data()),
                    piece.bytes.size(), readMicros});
        break;
      case StatusRecordFramer::Kind::kBadCheck:
        badCheck = true;
        TapDroppedBytes(piece.bytes, kBadCheck);
        break;
      case StatusRecordFramer::Kind::kJunk:
        junk += piece.bytes.size();
        TapDroppedBytes(piece.bytes, kNotARecord);
        break;
    }
  }

  if (!newest) {
    // With the check on, a tick that had a record's worth of bytes and no good record counts
    // as a failure, so that a line that never yields one (a wrong check setting, noise) is
    // reported.
    if (checked && (badCheck || junk >= length)) FailChecksum(ui);
    return;
  }
  if (checked) ChecksumErrorCount = 0;

  std::copy(newest->bytes.begin(), newest->bytes.end(), RxBuffer);
  Gathered().shown = newest->bytes;
  const std::string text =
      FormatContinuousRecord(reinterpret_cast<const std::uint8_t*>(newest->bytes.data()), model);
  ui.SetMemoText(text);
  StampReadingTime(ui);
  if (DeviceSettings.DataNeedSaveCont) AppendCounted(TextBlock(text), ui);
}

}  // namespace trevalo
