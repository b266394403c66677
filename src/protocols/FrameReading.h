#pragma once
// What the program's own frames and records mean, in a few words, for the traffic monitor and
// the trace file: "запрос информации", "передача цены 12,50", "запись: 0,125 кг 12,34 1,54".
#include <string>

#include "core/Models.h"
#include "serial/LineEvent.h"

namespace trevalo {

// The reading of sent or received bytes under a model's protocol; "" for bytes that are no
// frame or record of that model (report text, noise, a partial record) and for other events.
std::string ReadFrame(const LineEvent& event, Model model, bool checksumEnabled);

// The same for the model and checksum option in force (nothing while no model is in force);
// the link's tap takes this one.
std::string ReadFrameOfModelInForce(const LineEvent& event);

}  // namespace trevalo
