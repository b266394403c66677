#include "serial/LineEvent.h"

#include <cstdio>
#include <ctime>

#include "core/LocalCalendar.h"

namespace trevalo {
namespace {

struct LocalParts {
  std::tm tm{};
  int millis = 0;
};

LocalParts Split(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto sinceEpoch = time.time_since_epoch();
  auto secs = duration_cast<seconds>(sinceEpoch);
  auto ms = duration_cast<milliseconds>(sinceEpoch - secs).count();
  if (ms < 0) {  // before 1970: keep the milliseconds positive
    ms += 1000;
    secs -= seconds(1);
  }
  const std::time_t t = static_cast<std::time_t>(secs.count());
  LocalParts parts;
  parts.tm = LocalCalendar(t);
  parts.millis = static_cast<int>(ms);
  return parts;
}

}  // namespace

std::string LineEventMeaning(const LineEvent& event) {
  if (event.direction == LineDirection::kDropped) return "отброшено: " + event.text;
  return event.reading;
}

std::string FormatEventDateTime(std::chrono::system_clock::time_point time) {
  const LocalParts p = Split(time);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.tm.tm_year + 1900,
                p.tm.tm_mon + 1, p.tm.tm_mday, p.tm.tm_hour, p.tm.tm_min, p.tm.tm_sec, p.millis);
  return text;
}

std::string FormatEventTime(std::chrono::system_clock::time_point time) {
  const LocalParts p = Split(time);
  char text[24];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", p.tm.tm_hour, p.tm.tm_min, p.tm.tm_sec,
                p.millis);
  return text;
}

std::string HexBytes(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (!hex.empty()) hex += ' ';
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0x0F];
  }
  return hex;
}

}  // namespace trevalo
