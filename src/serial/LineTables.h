#pragma once
// What each model runs on the line: control-block values and time-outs.
#include <cstdint>
#include <optional>

#include "serial/SerialPort.h"
#include "settings/DeviceSettings.h"

namespace trevalo {

// The control-block line fields for the model at an index; where the model fixes the line, the
// forced values are written back into settings, where the window shows them. An index outside
// the list takes everything from the settings.
LineConfig LineConfigFor(std::int32_t model, DeviceSettingsRecord& settings);

// The time-out record for the model at an index, at the baud rate just set. An index outside
// the list goes by the baud rate.
PortTimeouts TimeoutsFor(std::int32_t model, std::uint32_t baudRate);

// Timer1 for the model at an index: on when the model polls; none (left as it is) for an
// index outside the list.
std::optional<bool> TimerStateFor(std::int32_t model);

}  // namespace trevalo
