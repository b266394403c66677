// What a weight record says as a reading of the series: the weight, unit price and cost, unit
// and the scale's own flags, for each model's record, and no reading where the weight is no
// number.
#include "protocols/RecordSample.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace trevalo {
namespace {

// A status record with the given status bytes and six weight characters (tare 000500).
std::string Status(char a, char b, char c, const std::string& weight) {
  return std::string{'\x02', a, b, c} + weight + "000500" + "\r";
}

struct Case {
  const char* name;
  Model model;
  std::string record;
  // none: no reading
  std::optional<double> weight;
  bool stable = false;
  bool byScale = false;
  bool overload = false;
  WeightUnit unit = WeightUnit::kNone;
  std::optional<double> price = std::nullopt;
  std::optional<double> cost = std::nullopt;
};

TEST(RecordSampleTest, EachModelsRecordAsAReading) {
  const std::vector<Case> cases = {
      {"Tiger 15: weight, unit price and cost, in kilograms", Model::Tiger15, "521000432100451000",
       0.125, false, false, false, WeightUnit::kKilogram, 12.34, 1.54},
      {"ICS NT: the largest record", Model::IcsNt, "999999999999999999", 999.999, false, false,
       false, WeightUnit::kKilogram, 9999.99, 9999.99},
      {"ICS AW: a whole number, no unit, the rest unread", Model::IcsAw, "432100 junk  junk ",
       1234.0},
      {"a space in the weight is no number", Model::IcsNt, "52 000432100451000", std::nullopt},
      {"nor is one in the price", Model::Tiger15, "5210004321x0451000", std::nullopt},
      {"a record one byte short", Model::IcsNt, "52100043210045100", std::nullopt},
      {"Wildcat: 0012.34 kg net, steady", Model::Wildcat, Status('\x34', '\x31', '\x20', "001234"),
       12.34, true, true, false, WeightUnit::kKilogram},
      {"with its check character", Model::Wildcat,
       Status('\x34', '\x31', '\x20', "001234") + "\x1d", 12.34, true, true, false,
       WeightUnit::kKilogram},
      {"moving", Model::Wildcat, Status('\x34', '\x39', '\x20', "001234"), 12.34, false, true,
       false, WeightUnit::kKilogram},
      {"over its range, the motion bit clear", Model::Kingbird,
       Status('\x34', '\x24', '\x20', "999999"), 9999.99, false, true, true, WeightUnit::kPound},
      {"negative, in pounds", Model::Kingbird, Status('\x35', '\x22', '\x20', "001250"), -1.25,
       true, true, false, WeightUnit::kPound},
      {"Wildcat in grams whatever bit 4 says", Model::Wildcat,
       Status('\x32', '\x30', '\x21', "000500"), 500.0, true, true, false, WeightUnit::kGram},
      {"Kingbird does not read the gram bit", Model::Kingbird,
       Status('\x32', '\x30', '\x21', "000500"), 500.0, true, true, false, WeightUnit::kKilogram},
      {"point code 0: two dummy zeros", Model::Wildcat, Status('\x30', '\x30', '\x20', "001234"),
       123400.0, true, true, false, WeightUnit::kKilogram},
      {"point code 1: one dummy zero", Model::Wildcat, Status('\x31', '\x30', '\x20', "001234"),
       12340.0, true, true, false, WeightUnit::kKilogram},
      {"point code 7: X.XXXXX", Model::Wildcat, Status('\x37', '\x30', '\x20', "123456"), 1.23456,
       true, true, false, WeightUnit::kKilogram},
      {"leading zeros blanked", Model::Wildcat, Status('\x34', '\x30', '\x20', "  1234"), 12.34,
       true, true, false, WeightUnit::kKilogram},
      {"a letter in the weight is no number", Model::Wildcat,
       Status('\x34', '\x30', '\x20', "0012A4"), std::nullopt},
      {"no start byte", Model::Wildcat, "X" + Status('\x34', '\x30', '\x20', "001234").substr(1),
       std::nullopt},
      {"a status record cut short", Model::Kingbird,
       Status('\x34', '\x30', '\x20', "001234").substr(0, 16), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<WeightSample> sample = SampleOfRecord(c.model, c.record);
    ASSERT_EQ(sample.has_value(), c.weight.has_value());
    if (!sample) continue;
    EXPECT_EQ(sample->weight, *c.weight);
    EXPECT_EQ(sample->stable, c.stable);
    EXPECT_EQ(sample->stableByScale, c.byScale);
    EXPECT_EQ(sample->overload, c.overload);
    EXPECT_EQ(sample->unit, c.unit);
    EXPECT_EQ(sample->price, c.price);
    EXPECT_EQ(sample->cost, c.cost);
    EXPECT_EQ(sample->raw, c.record);
  }
}

TEST(RecordSampleTest, ResolutionIsTheRecordsLastDigitWhereItHasNoFlag) {
  EXPECT_EQ(RecordResolution(Model::Tiger15), 0.001);
  EXPECT_EQ(RecordResolution(Model::IcsNt), 0.001);
  EXPECT_EQ(RecordResolution(Model::IcsAw), 1.0);
  EXPECT_EQ(RecordResolution(Model::Wildcat), std::nullopt);
  EXPECT_EQ(RecordResolution(Model::Kingbird), std::nullopt);
}

}  // namespace
}  // namespace trevalo
