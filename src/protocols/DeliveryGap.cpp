#include "protocols/DeliveryGap.h"

#include "serial/Link.h"

namespace trevalo {

std::uint64_t LongestDeliveryGapMicros() {
  // LineSilenceMicros is three character times.
  const std::uint64_t character = LineSilenceMicros() / 3;
  constexpr std::uint64_t kFifoCharacters = 14 + 4;
  constexpr std::uint64_t kUsbLatencyUs = 16000;
  constexpr std::uint64_t kLateUs = 10000;
  return kFifoCharacters * character + kUsbLatencyUs + kLateUs;
}

}  // namespace trevalo
