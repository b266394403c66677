#pragma once
// The results file: records appended one by one, never read back or rewritten.
#include <cstdint>
#include <string>

#include "core/Ui.h"

namespace trevalo {

enum class AppendResult { Appended, OpenFailed, WriteFailed };

inline constexpr std::int32_t FileErrorLimit = 10;
// Failed appends of continuous-mode records since the last success or report.
extern std::int32_t FileErrorCount;

// Appends text up to its first zero byte to DeviceSettings.DataFileName in one write; the file
// is created when missing and closed again afterwards.
AppendResult AppendDataRecord(const std::string& text);

// Creates the results file empty when it is missing; raises EInOutError("Не удается открыть
// файл <path>") when it cannot be opened or created.
void EnsureDataFile();

// Value line of Tiger 15 and ICS NT: time TAB weight TAB price TAB cost CR LF.
std::string ValueLine(const std::string& weightText, const std::string& priceText,
                      const std::string& costText);
// Value line of ICS AW: time TAB whole weight CR LF.
std::string ValueLine(const std::string& wholeWeightText);
// Text block of Wildcat, Kingbird and Tiger E: CR LF time CR LF, then the text as it stands.
std::string TextBlock(const std::string& text);
// The time of the reading kept by StampReadingTime, as a record carries it.
std::string RecordTime();

// Appends and raises EInOutError on failure ("Не удается открыть файл <path>" or
// "Ошибка записи в файл <path>"): every writer but continuous output.
void AppendRaised(const std::string& record);
// Appends and counts failures; the tenth in a row is shown once with Timer1 off around the
// box. Continuous output of Wildcat and Kingbird.
void AppendCounted(const std::string& record, AppUi& ui);

std::string OpenFailedMessage();
std::string WriteFailedMessage();

}  // namespace trevalo
