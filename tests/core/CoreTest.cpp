#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/FormatSettings.h"
#include "core/ReadingTime.h"
#include "support/FakeUi.h"

namespace trevalo {
namespace {

TEST(WithFullStop, AddsAStopOnlyAfterCharactersThatSortAfterIt) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"Ошибка инициализации порта COM3", "Ошибка инициализации порта COM3."},
      {"COM", "COM."},
      {"Unable to write to /opt/Trevalo.ini", "Unable to write to /opt/Trevalo.ini."},
      {"path/", "path/."},
      {"why?", "why?."},
      {"Проверьте правильность подключения весов и настроек последовательного порта.",
       "Проверьте правильность подключения весов и настроек последовательного порта."},
      {"...", "..."},
      {"stop!", "stop!"},
      {"list,", "list,"},
      {"dash-", "dash-"},
      {"(note)", "(note)"},
      {"blank ", "blank "},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(WithFullStop(message), shown) << message;
}

TEST(Cp1251, RussianAndUkrainianLettersBothWays) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"грн.", "\xE3\xF0\xED."},
      {"кг.", "\xEA\xE3."},
      {"АЯая", "\xC0\xDF\xE0\xFF"},
      {"Ёё", "\xA8\xB8"},
      {"ІіЇїЄєҐґ", "\xB2\xB3\xAF\xBF\xAA\xBA\xA5\xB4"},
      {"№ €", "\xB9 \x88"},
      {"plain ASCII\r\n", "plain ASCII\r\n"},
  };
  for (const auto& [utf8, cp1251] : cases) {
    EXPECT_EQ(Utf8ToCp1251(utf8), cp1251) << utf8;
    EXPECT_EQ(Cp1251ToUtf8(cp1251), utf8) << utf8;
  }
}

TEST(Cp1251, EveryByteSurvivesTheRoundTrip) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(byte)), byte) << b;
  }
}

TEST(Cp1251, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a中b", "a?b"},      // three-byte character not in the code page
      {"é", "?"},           // Latin letter not in the code page
      {"x😀y", "x?y"},       // four-byte character
      {"\xFF", "?"},        // not UTF-8 at all
      {"\x80z", "?z"},      // stray continuation byte
      {"z\xD0", "z?"},      // sequence cut at the end
      {"x\xF0\x9F", "x?"},  // four-byte sequence cut at the end
  };
  for (const auto& [utf8, cp1251] : cases) EXPECT_EQ(Utf8ToCp1251(utf8), cp1251);
}

class ReadingTimeTest : public ::testing::Test {
 protected:
  void SetUp() override { Format() = FormatSettings{}; }
  void TearDown() override {
    Format() = FormatSettings{};
    ReadingTime = LocalTime{};
  }
};

TEST_F(ReadingTimeTest, UsesTwoDigitFieldsAndTheLocaleTimeSeparator) {
  EXPECT_EQ(FormatReadingTime({2009, 3, 5, 14, 7, 0}), "05.03.09 14:07");
  EXPECT_EQ(FormatReadingTime({2000, 12, 31, 0, 0, 59}), "31.12.00 00:00");
  EXPECT_EQ(FormatReadingTime({2100, 1, 1, 23, 59, 0}), "01.01.00 23:59");
  Format().timeSeparator = '.';
  EXPECT_EQ(FormatReadingTime({2009, 3, 5, 14, 7, 0}), "05.03.09 14.07");
}

TEST_F(ReadingTimeTest, StampKeepsTheTimeItShows) {
  test::FakeUi ui;
  ui.now = {2024, 11, 9, 8, 5, 30};
  StampReadingTime(ui);
  EXPECT_EQ(ui.readingTime, "09.11.24 08:05");
  EXPECT_EQ(ReadingTime.year, 2024);
  EXPECT_EQ(ReadingTime.minute, 5);
  EXPECT_EQ(ReadingTime.second, 30);
}

TEST(TimeSeparatorOf, TakesTheCharacterAfterTheHour) {
  const std::vector<std::pair<const char*, char>> cases = {
      {nullptr, ':'}, {"", ':'},      {"%H:%M:%S", ':'},    {"%H.%M.%S", '.'},
      {"%T", ':'},    {"%R", ':'},    {"%I:%M:%S %p", ':'}, {"%l.%M", '.'},
      {"%k-%M", '-'}, {"%Hh%M", 'h'}, {"%H%M", ':'},        {"%H", ':'},
  };
  for (const auto& [format, separator] : cases) {
    EXPECT_EQ(TimeSeparatorOf(format), separator) << (format ? format : "(null)");
  }
}

}  // namespace
}  // namespace trevalo
