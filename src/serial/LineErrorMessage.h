#pragma once
// The line errors the program reports, as the user reads them.
#include <cstdint>

namespace trevalo {

// The message of the first reported error in a ClearCommError mask (frame, then I/O, then
// parity), or nullptr when the mask holds none of them.
const char* LineErrorMessage(std::uint32_t errors);

}  // namespace trevalo
