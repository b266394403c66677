#include "win32view/MessagePump.h"

#include <utility>

namespace trevalo::win32 {
namespace {

MessageFilter& Filter() {
  static MessageFilter filter;
  return filter;
}
bool quitPosted = false;
int exitCode = 0;

}  // namespace

void SetMessageFilter(MessageFilter filter) {
  Filter() = std::move(filter);
}

bool DispatchWaiting(const std::function<bool()>& stop) {
  MSG message;
  while (!quitPosted && !(stop && stop()) && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Kept for the outermost loop: a nested wait must not end it early.
      quitPosted = true;
      exitCode = static_cast<int>(message.wParam);
      break;
    }
    if (Filter() && Filter()(message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return !quitPosted;
}

int RunMessageLoop() {
  while (DispatchWaiting()) {
    ::MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  return exitCode;
}

void PumpFor(std::uint32_t ms) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    // Unsigned differences stay right across the wrap of the tick count.
    const DWORD elapsed = ::GetTickCount() - start;
    if (elapsed >= ms) return;
    const DWORD remaining = ms - elapsed;
    if (quitPosted) {
      ::Sleep(remaining);
      return;
    }
    ::MsgWaitForMultipleObjectsEx(0, nullptr, remaining, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    DispatchWaiting([&] { return ::GetTickCount() - start >= ms; });
  }
}

}  // namespace trevalo::win32
