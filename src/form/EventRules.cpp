#include "form/EventRules.h"

#include "form/ErrorBox.h"

namespace trevalo {

void EventRules::Dispatch(const std::function<void()>& handler) {
  if (programChange_ == 0) {
    RunEntry(handler);
    return;
  }
  try {
    handler();
  } catch (...) {
    if (!pendingError_) pendingError_ = std::current_exception();
  }
}

void EventRules::ProgramChange(const std::function<void()>& change) {
  ++programChange_;
  try {
    change();
  } catch (...) {
    --programChange_;
    throw;
  }
  --programChange_;
  if (pendingError_) {
    std::exception_ptr error = pendingError_;
    pendingError_ = nullptr;
    std::rethrow_exception(error);
  }
}

void EventRules::RunEntry(const std::function<void()>& step) {
  ++running_;
  RunGuarded(step);
  --running_;
  if (running_ == 0 && closeRequested_ && !closed_) FinishClose();
}

void EventRules::RequestClose() {
  if (closeRequested_) return;
  closeRequested_ = true;
  // An entry inside its wait finishes first, as it would have had the window stayed.
  if (running_ == 0) FinishClose();
}

void EventRules::FinishClose() {
  closed_ = true;
  if (finish_) finish_();
}

}  // namespace trevalo
