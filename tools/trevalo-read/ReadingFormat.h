#pragma once
// One reading as trevalo-read prints it: a line of text, csv or json.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "CommandLine.h"

namespace trevalo::cli {

struct ScaleReading {
  std::chrono::system_clock::time_point time;
  std::int32_t model = 0;
  // Numbers as text ("0.125"); empty where the reading has none.
  std::string weight, unit, price, cost;
  std::string netGross;  // "net", "gross" or empty
  std::vector<std::string> flags;
  std::string raw;  // the bytes read for it
  // Models 1, 2, 4: the text the window shows, Windows-1251 with CR LF line ends.
  bool hasText = false;
  std::string text;
  // The fields of the window the text format prints, UTF-8.
  std::vector<std::string> shown;
};

std::string CsvHeader();
// One line, without its line end.
std::string FormatReading(const ScaleReading& reading, OutputFormat format);

// Local time: "2026-12-17T06:30:00.123+01:00", or with separator ' ' and no offset
// "2026-12-17 06:30:00.123".
std::string IsoTime(std::chrono::system_clock::time_point time, bool withOffset);

// A text field as it stands in csv: quoted when it holds a comma, quote or line end.
std::string CsvField(const std::string& text);
// A JSON string literal of UTF-8 text.
std::string JsonString(const std::string& utf8);

}  // namespace trevalo::cli
