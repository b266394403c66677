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

// The lines of a Windows-1251 text with CR LF, CR or LF line ends, as UTF-8; empty lines left
// out.
std::vector<std::string> TextLines(const std::string& cp1251);

}  // namespace trevalo::cli
