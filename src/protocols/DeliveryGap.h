#pragma once
// How long the line may fall silent inside one message of the scale once the hardware between
// has cut it into bursts.
#include <cstdint>

namespace trevalo {

// A 16550's FIFO hands over up to 14 characters at a time and the rest four character times
// after the last; a USB adapter hands over every 16 ms; a loaded machine adds some milliseconds
// to either. A silence longer than this, at the speed and framing OpenPort applied, ends a
// message.
std::uint64_t LongestDeliveryGapMicros();

}  // namespace trevalo
