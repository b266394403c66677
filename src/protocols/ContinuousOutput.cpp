#include "protocols/ContinuousOutput.h"

#include <string>

#include "core/Cp1251.h"
#include "core/ReadingTime.h"
#include "core/TickRules.h"
#include "results/ResultsLog.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"

namespace trevalo {

std::int32_t ChecksumErrorCount = 0;

namespace {

constexpr std::uint8_t kStx = 0x02;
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

void PollContinuousOutput(Model model, AppUi& ui) {
  // Wildcat sends the check character only when set to; Kingbird always sends it, unchecked.
  const bool wildcat = model == Model::Wildcat;
  const bool checked = wildcat && DeviceSettings.SettingsChkSum;
  const std::uint32_t wanted = (wildcat && !checked) ? kRecordBody : kRecordWithCheck;
  const std::uint32_t fewest = wildcat ? kRecordBody : kRecordWithCheck;

  std::uint32_t got = 0;
  if (!ReadPort(RxBuffer, wanted, got)) {
    ShowWithTimerOff(ui, ReadErrorMessage(), PurgeInput);
    return;
  }

  if (checked) {
    if (!RecordChecksumOk(RxBuffer, PortLineConfig.byteSize)) {
      // Below the limit the queue is left as it is.
      if (CountReachesLimit(ChecksumErrorCount, ChecksumErrorLimit)) {
        ShowWithTimerOff(ui, "Ошибка контрольной суммы", PurgeInput);
      }
      return;
    }
    ChecksumErrorCount = 0;
  }

  const bool valid = got >= fewest && RxBuffer[0] == kStx;
  if (wildcat) {
    PurgeInput();
    if (!valid) return;
  } else if (!valid) {
    PurgeInput();
    return;
  }

  const std::string text = FormatContinuousRecord(RxBuffer, model);
  if (!wildcat) PurgeInput();

  ui.SetMemoText(text);
  StampReadingTime(ui);
  if (DeviceSettings.DataNeedSaveCont) AppendCounted(TextBlock(text), ui);
}

}  // namespace trevalo
