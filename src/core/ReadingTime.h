#pragma once
// The time of the current reading: shown in Edit4 and carried by its results record.
#include <cstdint>
#include <string>

#include "core/Ui.h"

namespace trevalo {

// The moment kept by the last StampReadingTime().
extern LocalTime ReadingTime;
// How many readings have been stamped since the start: a change tells that one came.
extern std::uint64_t ReadingsTaken;

// "dd.mm.yy hh:nn" with the locale's time separator between hours and minutes.
std::string FormatReadingTime(const LocalTime& time);

// Takes the local time, keeps it in ReadingTime and shows it in Edit4.
void StampReadingTime(AppUi& ui);

}  // namespace trevalo
