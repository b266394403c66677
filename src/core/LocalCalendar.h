#pragma once
// A moment in the local time zone, broken into its calendar parts, on either system.
#include <ctime>

#include "core/Ui.h"

namespace trevalo {

std::tm LocalCalendar(std::time_t moment);
// The same parts as the program's LocalTime.
LocalTime LocalTimeAt(std::time_t moment);

}  // namespace trevalo
