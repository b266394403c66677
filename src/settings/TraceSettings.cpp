#include "settings/TraceSettings.h"

#include "core/AppPaths.h"
#include "settings/IniFile.h"

namespace trevalo {
namespace {
const char* const kSection = "Trace";
}

std::string DefaultTraceFile() {
  return ExecutableDirectory() + "Trevalo-trace.log";
}

TraceSettings LoadTraceSettings() {
  const IniFile ini(SettingsFilePath());
  TraceSettings trace;
  trace.Enabled = ini.ReadBool(kSection, "Enabled", false);
  trace.File = ini.ReadString(kSection, "File", "");
  if (trace.File.empty()) trace.File = DefaultTraceFile();
  return trace;
}

void SaveTraceSettings(const TraceSettings& trace) {
  IniFile ini(SettingsFilePath());
  ini.WriteInteger(kSection, "Enabled", trace.Enabled ? 1 : 0);
  ini.WriteString(kSection, "File", trace.File);
}

}  // namespace trevalo
