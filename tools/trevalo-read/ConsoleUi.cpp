#include "ConsoleUi.h"

#include <ctime>
#include <thread>

#include "core/LocalCalendar.h"

namespace trevalo::cli {

void ConsoleUi::SetTimerEnabled(bool enabled) {
  if (enabled) timerEnabledAt_ = Clock::now();
  timerEnabled_ = enabled;
}

void ConsoleUi::ShowReadingTime(const std::string&) {
  stamped = true;
  stampedAt = std::chrono::system_clock::now();
}

void ConsoleUi::Delay(std::uint32_t ms) {
  // There is no window to keep alive; the whole wait is kept even after Ctrl+C, so the step
  // that waits goes on as it would in the window.
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

LocalTime ConsoleUi::Now() const {
  return LocalTimeAt(std::time(nullptr));
}

void ConsoleUi::StartStep() {
  stamped = false;
  messages.clear();
  memo.clear();
}

}  // namespace trevalo::cli
