#include "core/TickRules.h"

namespace trevalo {

void ShowWithTimerOff(AppUi& ui, const std::string& message, void (*afterBox)(),
                      BoxSubject subject) {
  ui.SetTimerEnabled(false);
  ui.ShowMessage(message, subject);
  if (afterBox != nullptr) afterBox();
  ui.SetTimerEnabled(true);
}

bool CountReachesLimit(std::int32_t& count, std::int32_t limit) {
  if (++count < limit) return false;
  count = 0;
  return true;
}

}  // namespace trevalo
