#include "results/ResultsLog.h"

#include <algorithm>
#include <cstring>

#include "core/Errors.h"
#include "core/ReadingTime.h"
#include "core/TickRules.h"
#include "results/DataFile.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"

namespace trevalo {

std::int32_t FileErrorCount = 0;

std::string OpenFailedMessage() {
  return "Не удается открыть файл " + DeviceSettings.DataFileName;
}
std::string WriteFailedMessage() {
  return "Ошибка записи в файл " + DeviceSettings.DataFileName;
}

AppendResult AppendDataRecord(const std::string& text) {
  // A zero byte ends the record.
  const std::size_t length = std::min(text.find('\0'), text.size());
  const char* bytes = text.data();
  // A record is staged in TxBuffer when it fits; a longer one is written whole from memory
  // rather than cut or run past the buffer.
  if (length < kBufferSize) {
    std::memcpy(TxBuffer, text.data(), length);
    TxBuffer[length] = 0;
    bytes = reinterpret_cast<const char*>(TxBuffer);
  }
  DataFile file;
  if (!file.OpenAlways(DeviceSettings.DataFileName)) return AppendResult::OpenFailed;
  if (!file.Append(bytes, length)) return AppendResult::WriteFailed;
  return AppendResult::Appended;
}

void EnsureDataFile() {
  DataFile file;
  if (!file.OpenAlways(DeviceSettings.DataFileName)) throw EInOutError(OpenFailedMessage());
}

std::string RecordTime() {
  return FormatReadingTime(ReadingTime);
}

std::string ValueLine(const std::string& weightText, const std::string& priceText,
                      const std::string& costText) {
  return RecordTime() + "\t" + weightText + "\t" + priceText + "\t" + costText + "\r\n";
}

std::string ValueLine(const std::string& wholeWeightText) {
  return RecordTime() + "\t" + wholeWeightText + "\r\n";
}

std::string TextBlock(const std::string& text) {
  return "\r\n" + RecordTime() + "\r\n" + text;
}

void AppendRaised(const std::string& record) {
  switch (AppendDataRecord(record)) {
    case AppendResult::OpenFailed:
      throw EInOutError(OpenFailedMessage());
    case AppendResult::WriteFailed:
      throw EInOutError(WriteFailedMessage());
    case AppendResult::Appended:
      break;
  }
}

void AppendCounted(const std::string& record, AppUi& ui) {
  const AppendResult result = AppendDataRecord(record);
  if (result == AppendResult::Appended) {
    FileErrorCount = 0;
    return;
  }
  if (!CountReachesLimit(FileErrorCount, FileErrorLimit)) return;
  ShowWithTimerOff(ui,
                   result == AppendResult::OpenFailed ? OpenFailedMessage() : WriteFailedMessage());
}

}  // namespace trevalo
