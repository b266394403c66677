// The decimal and time separators of a Windows locale.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/FormatSettings.h"

namespace trevalo {
namespace {

TEST(FormatSettingsOfLocale, TakesTheLocalesSeparators) {
  struct Case {
    LCID locale;
    char decimal;
    char time;
  };
  const Case cases[] = {
      {MAKELCID(MAKELANGID(LANG_RUSSIAN, SUBLANG_RUSSIAN_RUSSIA), SORT_DEFAULT), ',', ':'},
      {MAKELCID(MAKELANGID(LANG_UKRAINIAN, SUBLANG_UKRAINIAN_UKRAINE), SORT_DEFAULT), ',', ':'},
      {MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT), '.', ':'},
      {MAKELCID(MAKELANGID(LANG_FINNISH, SUBLANG_FINNISH_FINLAND), SORT_DEFAULT), ',', '.'},
  };
  const FormatSettings saved = Format();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    // Start from the other values, so that a separator left unread shows.
    Format() = {c.decimal == ',' ? '.' : ',', c.time == ':' ? '.' : ':'};
    const FormatSettings settings = FormatSettingsOfLocale(c.locale);
    EXPECT_EQ(settings.decimalSeparator, c.decimal);
    EXPECT_EQ(settings.timeSeparator, c.time);
  }
  Format() = saved;
}

}  // namespace
}  // namespace trevalo
