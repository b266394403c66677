#pragma once
// The 100 ms polling tick of Timer1 and its dispatch by model.
#include <cstdint>

#include "core/Ui.h"

namespace trevalo {

inline constexpr std::int32_t LineErrorLimit = 10;
extern std::int32_t LineErrorCount;

// One tick; may raise EInOutError in the cases that raise.
void Timer1Timer(AppUi& ui);
// The models that report on the letter line: whether the tick may go on.
bool WatchLineErrors(AppUi& ui);
// The models that send 18-digit records.
void PollDigitRecord(AppUi& ui);
// Tests: forget what the digit ticks knew of the line.
void ResetDigitPolling();
// Why the line's tap is told that bytes framed as a record were dropped: not all digits.
inline constexpr const char* kDropNotDigits = "не из цифр";

}  // namespace trevalo
