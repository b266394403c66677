#include "core/LocalCalendar.h"

namespace trevalo {

std::tm LocalCalendar(std::time_t moment) {
  std::tm parts{};
#ifdef _WIN32
  localtime_s(&parts, &moment);
#else
  localtime_r(&moment, &parts);
#endif
  return parts;
}

LocalTime LocalTimeAt(std::time_t moment) {
  const std::tm parts = LocalCalendar(moment);
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                   parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

}  // namespace trevalo
