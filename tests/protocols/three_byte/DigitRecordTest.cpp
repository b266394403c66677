#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/FormatSettings.h"
#include "protocols/Reading.h"
#include "serial/Link.h"

namespace trevalo {
namespace {

class DigitRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLink();
    Reading = ReadingValues{};
    Format() = FormatSettings{};
  }
  static void Receive(const std::string& bytes) {
    std::memcpy(RxBuffer, bytes.data(), bytes.size());
  }
};

TEST_F(DigitRecordTest, DecodesWeightPriceAndCost) {
  struct Case {
    const char* record;
    long double weight, price, cost;
    const char *weightText, *priceText, *costText;
  };
  const Case cases[] = {
      {"521000432100451000", 0.125L, 12.34L, 1.54L, "0,125", "12,34", "1,54"},
      {"000000000000000000", 0, 0, 0, "0,000", "0,00", "0,00"},
      {"999999999999999999", 999.999L, 9999.99L, 9999.99L, "999,999", "9999,99", "9999,99"},
      // A space in the units place of the weight counts as -16.
      {"521 00432100451000", 0.125L - 16, 12.34L, 1.54L, "-15,875", "12,34", "1,54"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    Receive(c.record);
    DecodeDigitRecord();
    EXPECT_NEAR(static_cast<double>(Reading.Weight), static_cast<double>(c.weight), 1e-12);
    EXPECT_NEAR(static_cast<double>(Reading.Price), static_cast<double>(c.price), 1e-12);
    EXPECT_NEAR(static_cast<double>(Reading.Cost), static_cast<double>(c.cost), 1e-12);
    EXPECT_EQ(WeightText(Reading.Weight), c.weightText);
    EXPECT_EQ(MoneyText(Reading.Price), c.priceText);
    EXPECT_EQ(MoneyText(Reading.Cost), c.costText);
    EXPECT_NEAR(static_cast<double>(DecodeRecordPrice()), static_cast<double>(c.price), 1e-12);
  }
}

TEST_F(DigitRecordTest, AnyBytesDecodeWithoutATest) {
  std::string record(18, '\xFF');  // 255 - 48 = 207 in every place
  Receive(record);
  DecodeDigitRecord();
  EXPECT_NEAR(static_cast<double>(Reading.Weight), 207 * 111.111, 1e-9);
  EXPECT_NEAR(static_cast<double>(Reading.Price), 207 * 1111.11, 1e-9);
  record.assign(18, '\0');  // -48 everywhere
  Receive(record);
  DecodeDigitRecord();
  EXPECT_EQ(MoneyText(Reading.Cost), "-53333,28");
}

TEST_F(DigitRecordTest, WholeWeightUsesTheFirstSixBytesOnly) {
  Reading.Price = 7;
  Reading.Cost = 8;
  Receive("432100xxxxxxxxxxxx");
  DecodeWholeWeight();
  EXPECT_EQ(Reading.Weight, 1234);
  EXPECT_EQ(WholeWeightText(Reading.Weight), "1234");
  EXPECT_EQ(Reading.Price, 7);
  EXPECT_EQ(Reading.Cost, 8);

  Receive("000000999999999999");
  DecodeWholeWeight();
  EXPECT_EQ(Reading.Weight, 0);
  EXPECT_EQ(WholeWeightText(Reading.Weight), "0");

  Receive("999999");
  DecodeWholeWeight();
  EXPECT_EQ(WholeWeightText(Reading.Weight), "999999");

  Receive(" 00000");
  DecodeWholeWeight();
  EXPECT_EQ(WholeWeightText(Reading.Weight), "-16");

  Receive(std::string(6, '\xFF'));
  DecodeWholeWeight();
  EXPECT_EQ(Reading.Weight, 207 * 111111);
}

TEST_F(DigitRecordTest, TextsUnderCommaAndPointSeparators) {
  struct Case {
    long double value;
    const char *weight, *money, *whole;
  };
  const Case cases[] = {
      {1.5L, "1,500", "1,50", "1,5"},
      {12.3L, "12,300", "12,30", "12,3"},
      {1234, "1234,000", "1234,00", "1234"},
      {0.0625L, "0,063", "0,06", "0,0625"},  // exact tie at the third decimal: away
      {0.125L, "0,125", "0,13", "0,125"},    // exact tie at the second decimal: away
      {-0.125L, "-0,125", "-0,13", "-0,125"},
      // Values are taken at 15 significant digits before rounding, so 2.675L, held just
      // below 2.675, still rounds as the tie it was typed as.
      {2.675L, "2,675", "2,68", "2,675"},
      {2.67499999999L, "2,675", "2,67", "2,67499999999"},
      {1.0005L, "1,001", "1,00", "1,0005"},
      {0.9996L, "1,000", "1,00", "0,9996"},  // the carry runs into the whole part
      {99.9999L, "100,000", "100,00", "99,9999"},
      {-0.0004L, "0,000", "0,00", "-0,0004"},  // no minus zero
      {-0.0L, "0,000", "0,00", "0"},
      {1e15L, "1000000000000000,000", "1000000000000000,00", "1E15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.value));
    Format().decimalSeparator = ',';
    EXPECT_EQ(WeightText(c.value), c.weight);
    EXPECT_EQ(MoneyText(c.value), c.money);
    EXPECT_EQ(WholeWeightText(c.value), c.whole);
    Format().decimalSeparator = '.';
    std::string weight = c.weight, money = c.money, whole = c.whole;
    for (std::string* text : {&weight, &money, &whole}) {
      for (char& ch : *text) {
        if (ch == ',') ch = '.';
      }
    }
    EXPECT_EQ(WeightText(c.value), weight);
    EXPECT_EQ(MoneyText(c.value), money);
    EXPECT_EQ(WholeWeightText(c.value), whole);
  }
}

}  // namespace
}  // namespace trevalo
