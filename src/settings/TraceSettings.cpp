#include "settings/TraceSettings.h"

#include "core/AppPaths.h"
#include "settings/IniFile.h"

namespace trevalo {
namespace {
const char* const kSection = "Trace";
}

std::string DefaultTraceFile() {
  return DataDirectory() + "Trevalo-trace.log";
}

TraceSettings LoadTraceSettings() {
  return LoadTraceSettings(SettingsFilePath());
}

TraceSettings LoadTraceSettings(const std::string& iniPath) {
  const IniFile ini(iniPath);
  TraceSettings trace;
  trace.Enabled = ini.ReadBool(kSection, "Enabled", false);
  trace.File = ini.ReadString(kSection, "File", "");
  if (trace.File.empty()) trace.File = DefaultTraceFile();
  const std::int32_t size = ini.ReadInteger(kSection, "MaxSizeMB", trace.MaxSizeMB);
  if (size >= 0) trace.MaxSizeMB = size;
  return trace;
}

std::uint64_t TraceMaxBytes(const TraceSettings& trace) {
  return static_cast<std::uint64_t>(trace.MaxSizeMB) << 20;
}

void SaveTraceSettings(const TraceSettings& trace) {
  IniFile ini(SettingsFilePath());
  ini.WriteInteger(kSection, "Enabled", trace.Enabled ? 1 : 0);
  ini.WriteString(kSection, "File", trace.File);
}

}  // namespace trevalo
