#pragma once
// What each model runs on the line: control-block values and time-outs.
#include <cstdint>
#include <optional>

#include "serial/SerialPort.h"
#include "settings/DeviceSettings.h"

namespace trevalo {

// Writes the line values the model at an index fixes into settings, where the window shows
// them: 4800 8E1 for the models that run at that speed only, 8N1 at the settings' baud rate for
// Tiger E. Other models, and an index outside the list, leave the settings as they are.
void ApplyLineRule(std::int32_t model, DeviceSettingsRecord& settings);

// The control-block line fields the settings' tokens stand for (an unknown baud token reads as
// 9600, an unknown parity as none, any stop-bit token but two as one).
LineConfig LineConfigOf(const DeviceSettingsRecord& settings);

// The time-out record for the model at an index, at the baud rate just set. An index outside
// the list goes by the baud rate.
PortTimeouts TimeoutsFor(std::int32_t model, std::uint32_t baudRate);

// Timer1 for the model at an index: on when the model polls; none (left as it is) for an
// index outside the list.
std::optional<bool> TimerStateFor(std::int32_t model);

}  // namespace trevalo
