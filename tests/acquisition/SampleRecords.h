#pragma once
// Records the polling tests feed the tick.
#include <string>

namespace trevalo::test {

// Model 1's worked status record without the check character: 0012.34 kg net, tare 0005.00.
inline const std::string kRecord(
    "\x02\x34\x31\x20"
    "001234"
    "000500"
    "\x0D",
    17);
// An ICS 18-digit record: 0.125 kg at 12.34 costing 1.54, each field least significant digit
// first.
inline const std::string kDigits = "521000432100451000";

}  // namespace trevalo::test
