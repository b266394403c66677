#pragma once
// The program's one message loop, also run nested: by a wait inside a command (Delay), which
// handles the window's messages while it sleeps. A filter sees each message first (the
// window's keys: F12, Enter, Tab between controls).
#include <windows.h>

#include <cstdint>
#include <functional>

namespace trevalo::win32 {

// Returns true when it has handled the message itself.
using MessageFilter = std::function<bool(MSG& message)>;
void SetMessageFilter(MessageFilter filter);

// Handles the messages waiting now, or fewer: it stops after the message that makes stop()
// true, as a steady stream of messages would otherwise keep it from returning. False once
// WM_QUIT has come (here or before).
bool DispatchWaiting(const std::function<bool()>& stop = {});
// Handles messages until WM_QUIT; its exit code.
int RunMessageLoop();
// Handles messages for at least ms milliseconds, asleep while none come. Once the program is
// quitting it only sleeps.
void PumpFor(std::uint32_t ms);

}  // namespace trevalo::win32
