#pragma once
// Continuous status records of Wildcat and Kingbird.
#include <cstdint>
#include <string>

#include "core/Models.h"
#include "core/Ui.h"

namespace trevalo {

inline constexpr std::int32_t ChecksumErrorLimit = 10;
extern std::int32_t ChecksumErrorCount;

// The check byte at offset 17 against the first 17 bytes of record.
bool RecordChecksumOk(const std::uint8_t* record);
// The display text, in Windows-1251 with CR LF line ends.
std::string FormatContinuousRecord(const std::uint8_t* record, Model model);

// One polling step.
void PollContinuousOutput(Model model, AppUi& ui);

}  // namespace trevalo
