#include "core/FormatSettings.h"

#include <clocale>
#include <cstring>
#include <initializer_list>
#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#endif

namespace trevalo {

FormatSettings& Format() {
  static FormatSettings settings;
  return settings;
}

char TimeSeparatorOf(const char* format) {
  if (format == nullptr) return ':';
  if (std::strstr(format, "%T") != nullptr || std::strstr(format, "%R") != nullptr) return ':';
  for (const char* hour : {"%H", "%I", "%k", "%l"}) {
    if (const char* at = std::strstr(format, hour)) {
      const char next = at[2];
      if (next != '\0' && next != '%') return next;
    }
  }
  return ':';
}

#ifdef _WIN32

FormatSettings FormatSettingsOfLocale(unsigned long lcid) {
  FormatSettings settings = Format();
  // The first character of each, as the user's regional settings give them.
  char text[16];
  if (::GetLocaleInfoA(lcid, LOCALE_SDECIMAL, text, sizeof text) > 1) {
    settings.decimalSeparator = text[0];
  }
  if (::GetLocaleInfoA(lcid, LOCALE_STIME, text, sizeof text) > 1) {
    settings.timeSeparator = text[0];
  }
  return settings;
}

void LoadSystemFormatSettings() {
  Format() = FormatSettingsOfLocale(LOCALE_USER_DEFAULT);
}

#else

void LoadSystemFormatSettings() {
  const std::lconv* conv = std::localeconv();
  if (conv != nullptr && conv->decimal_point != nullptr && conv->decimal_point[0] != '\0' &&
      conv->decimal_point[1] == '\0') {
    Format().decimalSeparator = conv->decimal_point[0];
  }
  Format().timeSeparator = TimeSeparatorOf(nl_langinfo(T_FMT));
}

#endif

}  // namespace trevalo
