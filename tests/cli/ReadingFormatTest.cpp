// How a reading is printed: the three formats, and the escapes that keep one reading on one
// line whatever the scale sent.
#include <gtest/gtest.h>

#include "ReadingCapture.h"
#include "ReadingFormat.h"
#include "core/Cp1251.h"

namespace trevalo::cli {
namespace {

ScaleReading Wildcat() {
  ScaleReading r;
  r.model = 1;
  r.weight = "-12.34";
  r.unit = "kg";
  r.netGross = "net";
  r.flags = {"overload", "unstable"};
  r.raw = std::string("\x02\x34", 2);
  r.hasText = true;
  r.text = "-0012.34 kg N\r\n" + Utf8ToCp1251("Перевес \"x\"\t\x01");
  r.shown = TextLines(r.text);
  return r;
}

TEST(ReadingFormat, CsvQuotesWhatNeedsItAndLeavesEmptyFieldsEmpty) {
  ScaleReading r = Wildcat();
  const std::string line = FormatReading(r, OutputFormat::kCsv);
  EXPECT_EQ(line.substr(29), ",Mettler Toledo Wildcat,-12.34,kg,,,net,overload unstable,02 34");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvField("two\r\nlines"), "\"two\r\nlines\"");
  EXPECT_EQ(CsvField("plain"), "plain");
}

TEST(ReadingFormat, JsonKeepsNumbersAsNumbersAndTextAsUtf8) {
  const std::string line = FormatReading(Wildcat(), OutputFormat::kJson);
  EXPECT_NE(line.find("\"weight\":-12.34,"), std::string::npos) << line;
  EXPECT_NE(line.find("\"price\":null,"), std::string::npos) << line;
  EXPECT_NE(line.find("\"flags\":[\"overload\",\"unstable\"]"), std::string::npos) << line;
  EXPECT_NE(line.find("\"text\":\"-0012.34 kg N\\r\\nПеревес \\\"x\\\"\\t\\u0001\"}"),
            std::string::npos)
      << line;
  EXPECT_EQ(line.find('\n'), std::string::npos);

  // A field that is no number (a scale's odd digit) stays a string rather than break the line.
  ScaleReading odd;
  odd.model = 3;
  odd.weight = "1.2.3";
  EXPECT_NE(FormatReading(odd, OutputFormat::kJson).find("\"weight\":\"1.2.3\""),
            std::string::npos);
  EXPECT_EQ(FormatReading(odd, OutputFormat::kJson).find("\"text\""), std::string::npos);
}

TEST(ReadingFormat, TextIsTheTimeThenTheShownFieldsByTabs) {
  const std::string line = FormatReading(Wildcat(), OutputFormat::kText);
  EXPECT_EQ(line.substr(23), "\t-0012.34 kg N\tПеревес \"x\"\t\x01");
  EXPECT_EQ(line[10], ' ');
}

TEST(ReadingFormat, IsoTimeHasMillisecondsAndTheOffset) {
  using namespace std::chrono;
  const auto t = system_clock::from_time_t(1700000000) + milliseconds(7);
  const std::string iso = IsoTime(t, true);
  ASSERT_EQ(iso.size(), 29u) << iso;
  EXPECT_EQ(iso.substr(19, 4), ".007");
  EXPECT_TRUE(iso[23] == '+' || iso[23] == '-');
  EXPECT_EQ(iso[26], ':');
  EXPECT_EQ(IsoTime(t, false), iso.substr(0, 10) + " " + iso.substr(11, 12));
}

TEST(ReadingFormat, StatusRecordWeightsAsPlainNumbers) {
  const std::vector<std::tuple<bool, std::string, std::string>> cases = {
      {false, "0012.34", "12.34"}, {true, "0012.34", "-12.34"}, {false, "001234", "1234"},
      {true, "0000.00", "0.00"},   {false, "000000", "0"},      {false, ".12345", ""},
      {false, "12 .34", ""},       {false, "1.2.34", ""},       {false, "12345.", ""},
  };
  for (const auto& [negative, digits, number] : cases) {
    EXPECT_EQ(RecordNumber(negative, digits), number) << digits;
  }
}

TEST(ReadingFormat, ReportsGiveTheNetWeightOfTheirNetLine) {
  const std::vector<std::tuple<std::vector<std::string>, std::string, std::string>> cases = {
      {{"GROSS       2.500 kg", "TARE        1.000 kg", "NET         1.500 kg"}, "1.500", "kg"},
      {{"NET 1.234 kg"}, "1.234", "kg"},
      {{"net\t0012.5\tLB"}, "12.5", "lb"},
      {{"NET        -0.250 g"}, "-0.250", "g"},
      {{"NET    -    0.250 kg"}, "-0.250", "kg"},
      {{"GROSS       2.500 kg", "TARE        0.000 kg"}, "", ""},
      {{"NET 1.234"}, "", ""},
      {{"NET 1.234 kg OVER"}, "", ""},
      {{"NETTO 1.234 kg"}, "", ""},
      {{"NET 1,234 kg"}, "", ""},
      {{"NET 1.234 pcs"}, "", ""},
      {{"NET 1.000 kg", "NET 2.000 kg"}, "", ""},
  };
  for (const auto& [lines, weight, unit] : cases) {
    std::string w = "unset", u = "unset";
    const bool found = ReportNetWeight(lines, w, u);
    EXPECT_EQ(found, !weight.empty()) << lines.back();
    EXPECT_EQ(w, weight.empty() ? "unset" : weight) << lines.back();
    EXPECT_EQ(u, unit.empty() ? "unset" : unit) << lines.back();
  }
}

}  // namespace
}  // namespace trevalo::cli
