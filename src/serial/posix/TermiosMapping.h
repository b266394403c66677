#pragma once
// Line settings to terminal attributes, as pure functions so the whole mapping can be checked
// without a device (a pseudo-terminal forces 8 data bits and no parity whatever it is told).
#include <termios.h>

#include <optional>

#include "serial/SerialPort.h"

namespace trevalo {

// The speed constant for a baud rate, or nullopt when termios has none.
std::optional<speed_t> SpeedFor(std::uint32_t baudRate);

// Raw, 8-bit-clean attributes for the line: no flow control, VMIN 1 and VTIME 0, receiver on,
// modem lines ignored, and line errors marked in the data (INPCK | PARMRK). Nullopt for a value
// the line cannot take (data bits outside 5..8, parity other than 0..2, stop bits other than
// 0 or 2, an unknown baud rate), as SetCommState refuses one.
std::optional<termios> TermiosFor(const LineConfig& config);

// Whether the attributes a device reports carry the line settings that were asked for.
bool SameLineSettings(const termios& wanted, const termios& actual);

// Whether input under these attributes comes with PARMRK marks (and doubled 0xFF bytes).
bool InputIsMarked(const termios& attributes);

}  // namespace trevalo
