#pragma once
// Continuous status records of models 1 and 2.
#include <cstdint>
#include <string>

#include "core/Ui.h"

namespace trevalo {

inline constexpr std::int32_t ChecksumErrorLimit = 10;
extern std::int32_t ChecksumErrorCount;

// The check byte at offset 17 against the first 17 bytes of record.
bool RecordChecksumOk(const std::uint8_t* record);
// The display text, in Windows-1251 with CR LF line ends.
std::string FormatContinuousRecord(const std::uint8_t* record, std::int32_t model);

// One polling step.
void PollContinuousOutput(std::int32_t model, AppUi& ui);

}  // namespace trevalo
