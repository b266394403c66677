#pragma once
// The user's locale as the texts of the window and the results file use it.

namespace trevalo {

struct FormatSettings {
  char decimalSeparator = ',';
  char timeSeparator = ':';
};

// The settings in force. Defaults to the comma of the window's design until
// LoadSystemFormatSettings() or a test changes them.
FormatSettings& Format();

// Reads LC_NUMERIC and LC_TIME of the process (setlocale(LC_ALL, "") must have run); on
// Windows, the user's regional settings.
void LoadSystemFormatSettings();

#ifdef _WIN32
// The decimal and time separators of a Windows locale (an LCID); what the locale leaves empty
// keeps its current setting.
FormatSettings FormatSettingsOfLocale(unsigned long lcid);
#endif

// The separator after the hour in a strftime-style time format ("%H.%M.%S" gives '.'); ':'
// when the format has none.
char TimeSeparatorOf(const char* format);

}  // namespace trevalo
