#pragma once
// Delay's wait in Qt; the clocks themselves are form/Clock.h.
#include <cstdint>

#include "form/Clock.h"

namespace trevalo {

// Waits at least ms milliseconds in a local event loop, so the window goes on handling its
// events without keeping the processor busy. Delay(0) returns at once.
void DelayMs(std::uint32_t ms);

}  // namespace trevalo
