#pragma once
// Rules the polling tick and its steps share: how a box is shown from a tick, and how a run of
// failures is counted before it is reported.
#include <cstdint>
#include <string>

#include "core/Ui.h"

namespace trevalo {

// Shows the box with Timer1 off, so that no tick runs while it is open; afterBox, when given,
// runs once the box is closed and before the timer is back on.
void ShowWithTimerOff(AppUi& ui, const std::string& message, void (*afterBox)() = nullptr,
                      BoxSubject subject = BoxSubject::kOther);
// The same for a failure of the port's own read or line query.
inline void ShowPortFailureWithTimerOff(AppUi& ui, const std::string& message,
                                        void (*afterBox)() = nullptr) {
  ShowWithTimerOff(ui, message, afterBox, BoxSubject::kPortFailure);
}

// Counts one more failure of a run; true when the count reaches the limit, which starts the
// count again: the run is reported once every limit failures.
bool CountReachesLimit(std::int32_t& count, std::int32_t limit);

}  // namespace trevalo
