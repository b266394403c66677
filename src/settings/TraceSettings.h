#pragma once
// Section Trace of the settings file: whether the line is traced to a file, and which file.
//   [Trace]
//   Enabled=1
//   File=/home/user/Trevalo-trace.log
#include <string>

namespace trevalo {

struct TraceSettings {
  bool Enabled = false;
  std::string File;  // default: "Trevalo-trace.log" beside the executable
};

// From the settings file beside the executable; missing keys give the defaults.
TraceSettings LoadTraceSettings();
// Writes both keys at once; raises EIniFileException when the file cannot be written.
void SaveTraceSettings(const TraceSettings& trace);

std::string DefaultTraceFile();

}  // namespace trevalo
