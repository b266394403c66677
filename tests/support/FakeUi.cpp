#include "support/FakeUi.h"

namespace trevalo::test {

void FakeUi::SetTimerEnabled(bool enabled) {
  timerEnabled = enabled;
  timerSwitches.push_back(enabled);
}

void FakeUi::ShowMessage(const std::string& utf8, BoxSubject subject) {
  subjects.push_back(subject);
  messages.push_back(utf8);
  timerOnAtMessage.push_back(timerEnabled);
}

void FakeUi::Delay(std::uint32_t ms) {
  delays.push_back(ms);
  if (onDelay) onDelay(ms);
}

}  // namespace trevalo::test
