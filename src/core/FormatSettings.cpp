#include "core/FormatSettings.h"

#include <clocale>
#include <cstring>
#include <initializer_list>
#ifndef _WIN32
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

void LoadSystemFormatSettings() {
  const std::lconv* conv = std::localeconv();
  if (conv != nullptr && conv->decimal_point != nullptr && conv->decimal_point[0] != '\0' &&
      conv->decimal_point[1] == '\0') {
    Format().decimalSeparator = conv->decimal_point[0];
  }
#ifndef _WIN32
  Format().timeSeparator = TimeSeparatorOf(nl_langinfo(T_FMT));
#else
  Format().timeSeparator = TimeSeparatorOf(nullptr);
#endif
}

}  // namespace trevalo
