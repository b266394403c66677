/*
 * Formats a ScaleReading as one output line: tab-separated local time and shown fields for text, a
 * CSV row in the nine columns of CsvHeader, or a JSON object. Times are local with milliseconds.
 * CSV and JSON also carry the UTC offset, worked out from the local and UTC calendars of the same
 * second. JSON writes numeric text bare, other values as escaped strings, and absent fields as
 * null.
 */
#include "ReadingFormat.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/Cp1251.h"
#include "core/LocalCalendar.h"
#include "serial/LineEvent.h"
#include "settings/DeviceSettings.h"

namespace trevalo::cli {
namespace {

std::tm UtcTm(std::time_t t) {
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &t);
#else
  gmtime_r(&t, &utc);
#endif
  return utc;
}

// Minutes east of UTC at that moment; the C library's %z is not the offset everywhere.
long OffsetMinutes(const std::tm& local, const std::tm& utc) {
  long days = local.tm_yday - utc.tm_yday;
  // Local time and UTC are at most a day apart, so a year change between them counts as one day
  // either way: local 1 Jan 00:30 at +01:00 against UTC 31 Dec 23:30 gives days 1 and hours -23,
  // so 1440 - 1380 = 60.
  if (local.tm_year != utc.tm_year) days = local.tm_year > utc.tm_year ? 1 : -1;
  return days * 1440 + (local.tm_hour - utc.tm_hour) * 60L + (local.tm_min - utc.tm_min);
}

// A number as JSON takes it: -?digits(.digits)?
bool IsJsonNumber(const std::string& text) {
  // A minus is allowed only as the first character, at least one digit must follow it, and a point
  // needs digits on both sides: "-12.5" passes, while "12." and ".5" fail.
  std::size_t i = text.rfind('-', 0) == 0 ? 1 : 0;
  const std::size_t first = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == first) return false;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == fraction) return false;
  }
  return i == text.size();
}

std::string JsonValue(const std::string& number) {
  // An empty field is null, and text that is not a plain number is quoted rather than dropped.
  if (number.empty()) return "null";
  return IsJsonNumber(number) ? number : JsonString(number);
}

std::string JoinFlags(const std::vector<std::string>& flags, const char* separator) {
  std::string text;
  for (const std::string& flag : flags) {
    if (!text.empty()) text += separator;
    text += flag;
  }
  return text;
}

}  // namespace

std::string IsoTime(std::chrono::system_clock::time_point time, bool withOffset) {
  using namespace std::chrono;
  const std::time_t seconds = system_clock::to_time_t(time);
  // The remainder keeps the sign, so a time before the epoch gives a negative one, which the
  // format turns positive by adding 1000.
  const auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count() % 1000;
  const std::tm local = LocalCalendar(seconds);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d.%03d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, withOffset ? 'T' : ' ', local.tm_hour,
                local.tm_min, local.tm_sec, static_cast<int>(ms < 0 ? ms + 1000 : ms));
  std::string result = text;
  if (withOffset) {
    const long offset = OffsetMinutes(local, UtcTm(seconds));
    const long magnitude = std::labs(offset);
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    result += text;
  }
  return result;
}

std::string CsvField(const std::string& text) {
  // Only text with a comma, a quote, a CR or an LF is quoted, and each quote inside is doubled:
  // a"b -> "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (b < 0x20 || b == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04X", b);
          out += escape;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string CsvHeader() {
  return "time,model,weight,unit,price,cost,net_gross,flags,raw";
}

std::string FormatReading(const ScaleReading& r, OutputFormat format) {
  switch (format) {
    case OutputFormat::kCsv:
      return CsvField(IsoTime(r.time, true)) + "," + CsvField(ModelName(r.model)) + "," +
             CsvField(r.weight) + "," + CsvField(r.unit) + "," + CsvField(r.price) + "," +
             CsvField(r.cost) + "," + CsvField(r.netGross) + "," +
             CsvField(JoinFlags(r.flags, " ")) + "," + CsvField(HexBytes(r.raw));
    case OutputFormat::kJson: {
      std::string flags = "[";
      for (std::size_t i = 0; i < r.flags.size(); ++i) {
        flags += (i ? "," : "") + JsonString(r.flags[i]);
      }
      flags += "]";
      std::string line =
          "{\"time\":" + JsonString(IsoTime(r.time, true)) +
          ",\"model\":" + JsonString(ModelName(r.model)) + ",\"weight\":" + JsonValue(r.weight) +
          ",\"unit\":" + (r.unit.empty() ? "null" : JsonString(r.unit)) +
          ",\"price\":" + JsonValue(r.price) + ",\"cost\":" + JsonValue(r.cost) +
          ",\"net_gross\":" + (r.netGross.empty() ? "null" : JsonString(r.netGross)) +
          ",\"flags\":" + flags + ",\"raw\":" + JsonString(HexBytes(r.raw));
      // r.text holds the memo in Windows-1251, the same encoding TextLines reads, and JSON needs
      // UTF-8.
      if (r.hasText) line += ",\"text\":" + JsonString(Cp1251ToUtf8(r.text));
      return line + "}";
    }
    case OutputFormat::kText:
    default: {
      std::string line = IsoTime(r.time, false);
      // Each shown field follows a tab; without the offset, the date and the time are joined by a
      // space.
      for (const std::string& field : r.shown) line += "\t" + field;
      return line;
    }
  }
}

}  // namespace trevalo::cli
