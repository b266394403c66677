#pragma once
// Section Trace of the settings file: whether the line is traced to a file, which file, and how
// large it may grow before it moves to "<File>.1" and a new one starts.
//   [Trace]
//   Enabled=1
//   File=/home/user/Trevalo-trace.log
//   MaxSizeMB=10
#include <cstdint>
#include <string>

namespace trevalo {

struct TraceSettings {
  bool Enabled = false;
  std::string File;  // default: "Trevalo-trace.log" beside the executable
  // Megabytes; 0 for no limit. Written by hand only: the program keeps what the file says.
  std::int32_t MaxSizeMB = 10;
};

// From the settings file beside the executable (or iniPath); missing keys, and a negative size,
// give the defaults.
TraceSettings LoadTraceSettings();
TraceSettings LoadTraceSettings(const std::string& iniPath);
// MaxSizeMB in bytes.
std::uint64_t TraceMaxBytes(const TraceSettings& trace);
// Writes both keys at once; raises EIniFileException when the file cannot be written.
void SaveTraceSettings(const TraceSettings& trace);

std::string DefaultTraceFile();

}  // namespace trevalo
