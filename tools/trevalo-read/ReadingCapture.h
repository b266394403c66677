#pragma once
// A reading the core has just shown, taken from what the step showed and the state it decoded.
#include <string>

#include "ConsoleUi.h"
#include "ReadingFormat.h"

namespace trevalo::cli {

// After a step that stamped a reading time: the reading of the model in force; raw holds the
// bytes the step read.
ScaleReading CaptureReading(const ConsoleUi& ui, const std::string& raw);

// The weight of a status record as a plain number: "-0012.34" -> "-12.34"; "" when the
// characters the scale sent are not digits with at most one point.
std::string RecordNumber(bool negative, const std::string& digits);

// The net weight of a printed report: the one line that says "NET <number> <unit>" (for
// example "NET         1.234 kg"), as a plain number and the unit in lower case. False, and
// nothing filled, for a report without such a line or with more than one.
bool ReportNetWeight(const std::vector<std::string>& lines, std::string& weight,
                     std::string& unit);

// The lines of a Windows-1251 text with CR LF, CR or LF line ends, as UTF-8; empty lines left
// out.
std::vector<std::string> TextLines(const std::string& cp1251);

}  // namespace trevalo::cli
