#pragma once
// The 100 ms polling tick of Timer1 and its dispatch by model.
#include <cstdint>

#include "core/Ui.h"

namespace trevalo {

inline constexpr std::int32_t LineErrorLimit = 10;
extern std::int32_t LineErrorCount;

// One tick; may raise EInOutError in the cases that raise.
void Timer1Timer(AppUi& ui);
// Models 1, 2, 4: whether the tick may go on.
bool WatchLineErrors(AppUi& ui);
// Models 3 and 5.
void PollDigitRecord(AppUi& ui);

}  // namespace trevalo
