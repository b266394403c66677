#include "ConsoleUi.h"

#include <algorithm>
#include <ctime>
#include <thread>

#include "Interrupt.h"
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
  if (answerBytes == 0 || !bytesWaiting) {
    // There is no window to keep alive; the whole wait is kept even after Ctrl+C, so the step
    // that waits goes on as it would in the window.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  using std::chrono::microseconds;
  const Clock::time_point end =
      answerDeadline.value_or(Clock::now() + std::chrono::milliseconds(ms));
  for (;;) {
    const std::optional<std::uint32_t> waiting = bytesWaiting();
    if (!waiting || *waiting >= answerBytes || Interrupted()) return;
    const Clock::time_point now = Clock::now();
    if (now >= end) return;
    // The rest cannot be there before its bytes' time on the line; half of it keeps a line
    // faster than the settings say from being waited for long.
    const microseconds rest = characterTime * (answerBytes - *waiting) / 2;
    microseconds nap = std::clamp(rest, microseconds(1000), microseconds(20000));
    nap = std::min(nap, std::chrono::duration_cast<microseconds>(end - now) + microseconds(1));
    std::this_thread::sleep_for(nap);
  }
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
