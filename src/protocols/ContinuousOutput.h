#pragma once
// Continuous status records of Wildcat and Kingbird.
#include <cstdint>
#include <string>

#include "core/Models.h"
#include "core/Ui.h"

namespace trevalo {

inline constexpr std::int32_t ChecksumErrorLimit = 10;
extern std::int32_t ChecksumErrorCount;

// The check byte at offset 17 against the first 17 bytes of record, on a line of dataBits.
bool RecordChecksumOk(const std::uint8_t* record, std::uint8_t dataBits);
// The fields of a status record: weight and tare as their six characters came, with the point
// of the record's point code placed; unit " kg", " lb" or " g" with its leading space.
struct ContinuousRecord {
  bool negative = false;
  std::string weight;
  std::string tare;
  const char* unit = " lb";
  bool net = false;
  bool overload = false;
  bool unstable = false;
  bool notZeroed = false;
};
ContinuousRecord DecodeContinuousRecord(const std::uint8_t* record, Model model);

// The display text, in Windows-1251 with CR LF line ends.
std::string FormatContinuousRecord(const std::uint8_t* record, Model model);

// One polling step: takes what has arrived, and shows and logs the newest whole record it
// completes. A record's first bytes wait for the rest across ticks.
void PollContinuousOutput(Model model, AppUi& ui);
// A tick found nothing waiting: the first bytes of a record held longer than quietMicros since
// they were read are dropped, as the scale stopped in the middle of it.
void NoteQuietLine(std::uint64_t quietMicros);
// The record the step showed last (its bytes).
const std::string& LastStatusRecord();
// Tests: forget what was gathered and shown.
void ForgetStatusRecords();

}  // namespace trevalo
