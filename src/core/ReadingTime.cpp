#include "core/ReadingTime.h"

#include <cstdio>

#include "core/FormatSettings.h"

namespace trevalo {

LocalTime ReadingTime;
std::uint64_t ReadingsTaken = 0;

std::string FormatReadingTime(const LocalTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%02d %02d%c%02d", time.day % 100, time.month % 100,
                time.year % 100, time.hour % 100, Format().timeSeparator, time.minute % 100);
  return text;
}

void StampReadingTime(AppUi& ui) {
  ReadingTime = ui.Now();
  ++ReadingsTaken;
  ui.ShowReadingTime(FormatReadingTime(ReadingTime));
}

}  // namespace trevalo
