#pragma once
// What each model runs on the line: control-block values and time-outs.
#include <cstdint>

#include "serial/SerialPort.h"
#include "settings/DeviceSettings.h"

namespace trevalo {

// The control-block line fields for the model; for the fixed-line models (0, 3, 4, 5) the
// forced values are written back into settings, where the window shows them.
LineConfig LineConfigFor(std::int32_t model, DeviceSettingsRecord& settings);

// The time-out record for the model at the baud rate just set.
PortTimeouts TimeoutsFor(std::int32_t model, std::uint32_t baudRate);

// Timer1 for the model: 0 off, 1 to 5 on; any other index leaves it as it is (-1).
int TimerStateFor(std::int32_t model);

}  // namespace trevalo
