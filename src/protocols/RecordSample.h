#pragma once
// A weight record as a reading of the series: the weight (and the unit price and cost where
// the record has them), the unit and the scale's own flags, the record's bytes. The time and,
// where the record has no flag of its own, the stability are the feed's to give.
#include <optional>
#include <string_view>

#include "core/Models.h"
#include "weighing/WeightSample.h"

namespace trevalo {

// The digit record of Tiger 15 and ICS NT (weight, unit price, cost), of ICS AW (a whole
// number), or the status record of Wildcat and Kingbird; none when the record's weight is no
// number (a byte that is no digit where a digit must be).
std::optional<WeightSample> SampleOfRecord(Model model, std::string_view record);

// One unit of the record's last weight digit: the finest step its weight can show (0.001 kg for
// the digit records of Tiger 15 and ICS NT, 1 for ICS AW); none for the status records, which
// carry the scale's own flag.
std::optional<double> RecordResolution(Model model);

}  // namespace trevalo
