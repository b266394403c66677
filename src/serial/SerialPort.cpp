#include "serial/SerialPort.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace trevalo {
namespace {

void SleepOneMillisecond() {
#ifdef _WIN32
  ::Sleep(1);
#else
  const timespec ms{0, 1000000};
  ::nanosleep(&ms, nullptr);
#endif
}

}  // namespace

bool SerialPort::ReadArrived(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got,
                             std::uint32_t waitMs, std::uint32_t& errors) {
  got = 0;
  errors = 0;
  const std::uint64_t start = ClockMicros();
  const std::uint64_t end = start + std::uint64_t{waitMs} * 1000;
  std::uint32_t waiting = 0;
  for (;;) {
    // The clock first: an empty look after the end of the wait is the answer.
    const bool over = ClockMicros() >= end;
    std::uint32_t flags = 0;
    if (!ClearCommError(flags, waiting)) return false;
    errors |= flags;
    if (waiting > 0 || over) break;
    SleepOneMillisecond();
  }
  if (waiting == 0) return true;
  // The bytes are there: the read returns them without waiting on its time-outs.
  return Read(dest, std::min(n, waiting), got);
}

}  // namespace trevalo
