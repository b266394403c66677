#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "ThreeByteFixture.h"
#include "core/Errors.h"
#include "protocols/Commands.h"
#include "protocols/ThreeByteCommands.h"

namespace trevalo::test {
namespace {

enum class Outcome { Sent, TooHigh, Negative, NotANumber };

struct PriceCase {
  const char* text;
  Outcome outcome;
  // Sent: the six price digits of the frame, hundredths first. NotANumber: the quoted text.
  const char* detail;
  const char* shown;  // Edit2 afterwards when sent
};

class PriceTransferTest : public ThreeByteFixture {
 protected:
  // One transfer of the typed text through the button, and what it did.
  void Check(const PriceCase& c);
};

void PriceTransferTest::Check(const PriceCase& c) {
  PriceTransferTest& t = *this;
  SCOPED_TRACE(std::string("text \"") + c.text + "\"");
  t.line->written.clear();
  t.ui.price = c.text;
  t.ui.weight = "7,000";
  t.ui.cost = "8,00";
  try {
    Button1Command(t.ui);
    ASSERT_EQ(c.outcome, Outcome::Sent) << "sent although it should fail";
    EXPECT_EQ(t.line->written, std::string("\0\0\2", 3) + c.detail);
    EXPECT_EQ(t.ui.price, c.shown);
    EXPECT_EQ(t.ui.weight, Format().decimalSeparator == ',' ? "0,000" : "0.000");
    EXPECT_EQ(t.ui.cost, Format().decimalSeparator == ',' ? "0,00" : "0.00");
    EXPECT_EQ(MoneyText(Reading.Price), c.shown);
    EXPECT_EQ(Reading.Weight, 0);
    EXPECT_EQ(Reading.Cost, 0);
  } catch (const ERangeError& e) {
    EXPECT_EQ(std::string(e.what()), c.outcome == Outcome::TooHigh
                                         ? "Цена превышает допустимое значение"
                                         : "Отрицательная цена недопустима");
    EXPECT_TRUE(c.outcome == Outcome::TooHigh || c.outcome == Outcome::Negative);
  } catch (const EConvertError& e) {
    ASSERT_EQ(c.outcome, Outcome::NotANumber);
    EXPECT_EQ(std::string(e.what()),
              std::string("\"") + c.detail + "\" не является правильным числом");
  }
  if (c.outcome != Outcome::Sent) {
    EXPECT_EQ(t.line->written, "");
    EXPECT_EQ(t.ui.price, c.text);
    EXPECT_EQ(t.ui.weight, "7,000");
    EXPECT_EQ(t.ui.cost, "8,00");
  }
}

TEST_F(PriceTransferTest, CommaLocale) {
  const PriceCase cases[] = {
      {"12,5", Outcome::Sent, "052100", "12,50"},
      {"999,99", Outcome::Sent, "999990", "999,99"},
      {"999,991", Outcome::TooHigh, "", ""},
      {"0", Outcome::Sent, "000000", "0,00"},
      {"5", Outcome::Sent, "005000", "5,00"},
      {"5,", Outcome::Sent, "005000", "5,00"},
      {",5", Outcome::Sent, "050000", "0,50"},
      {"1,239", Outcome::Sent, "321000", "1,24"},  // three fraction digits typed, two sent
      {"0999", Outcome::Sent, "009990", "999,00"},
      {"0000001", Outcome::Sent, "001000", "1,00"},  // places beyond the thousands are not sent
      {"1000", Outcome::TooHigh, "", ""},
      {"1e3", Outcome::TooHigh, "", ""},
      {"-1", Outcome::Negative, "", ""},
      {"-1000", Outcome::Negative, "", ""},
      {"12a", Outcome::NotANumber, "12a", ""},
      {"abc", Outcome::NotANumber, "abc", ""},
      {"цена", Outcome::NotANumber, "цена", ""},
      {"1,2,3", Outcome::NotANumber, "1,2,3", ""},
      {"1.5", Outcome::NotANumber, "1.5", ""},
      {"", Outcome::NotANumber, "", ""},
      {"   ", Outcome::NotANumber, "   ", ""},
      {",", Outcome::NotANumber, ",", ""},
      {"-", Outcome::NotANumber, "-", ""},
      {"1e", Outcome::NotANumber, "1e", ""},
      {"1e99999", Outcome::NotANumber, "1e99999", ""},  // too large to hold
      // Numbers by the locale's rules that the digit split refuses, naming the character.
      {" 5", Outcome::NotANumber, " ", ""},
      {"5 ", Outcome::NotANumber, " ", ""},
      {"+5", Outcome::NotANumber, "+", ""},
      {"-0", Outcome::NotANumber, "-", ""},
      {"5e0", Outcome::NotANumber, "e", ""},
      {"1e-9999", Outcome::NotANumber, "e", ""},  // too small to hold is zero
  };
  Open(0);
  for (const PriceCase& c : cases) Check(c);
}

TEST_F(PriceTransferTest, PointLocaleSendsPricesWithThePoint) {
  // The point marks the fraction where the locale uses it; the comma still fails the
  // conversion by the locale's rules, as does a second mark.
  Format().decimalSeparator = '.';
  const PriceCase cases[] = {
      {"15", Outcome::Sent, "005100", "15.00"},  {"1.5", Outcome::Sent, "051000", "1.50"},
      {"5.50", Outcome::Sent, "055000", "5.50"}, {"999.99", Outcome::Sent, "999990", "999.99"},
      {".5", Outcome::Sent, "050000", "0.50"},   {"1.239", Outcome::Sent, "321000", "1.24"},
      {"1,5", Outcome::NotANumber, "1,5", ""},   {"1.5.", Outcome::NotANumber, "1.5.", ""},
      {"999.991", Outcome::TooHigh, "", ""},
  };
  Open(3);
  for (const PriceCase& c : cases) Check(c);
}

TEST_F(PriceTransferTest, FailedWriteLeavesTheNewPriceShown) {
  Open(0);
  line->failWrite = true;
  ui.price = "12,5";
  try {
    TransferPrice(ui);
    ADD_FAILURE() << "no error raised";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "Ошибка записи в порт COM3");
  }
  EXPECT_EQ(ui.price, "12,50");
  EXPECT_EQ(ui.weight, "0,000");
  EXPECT_EQ(ui.cost, "0,00");
}

TEST_F(PriceTransferTest, NothingPurgedNorReadAndOtherModelsSendNothing) {
  Open(0);
  line->Arrive("pending");
  ui.price = "1";
  Button1Command(ui);
  EXPECT_EQ(line->Pending(), "pending");
  EXPECT_EQ(line->receivePurges, 0);

  for (std::int32_t model : {2, 4, 5}) {
    SCOPED_TRACE(model);
    Open(model);
    line->written.clear();
    Button1Command(ui);
    EXPECT_EQ(line->written, "");
  }
}

TEST(PriceTextToNumberTest, FollowsTheLocaleSeparator) {
  Format() = FormatSettings{};
  EXPECT_EQ(PriceTextToNumber(" +12,5 "), 12.5L);
  EXPECT_EQ(PriceTextToNumber("999,99"), 999.99L);
  EXPECT_EQ(PriceTextToNumber("-,5E1"), -5.0L);
  EXPECT_THROW(PriceTextToNumber("12.5"), EConvertError);
  Format().decimalSeparator = '.';
  EXPECT_EQ(PriceTextToNumber("12.5"), 12.5L);
  EXPECT_THROW(PriceTextToNumber("12,5"), EConvertError);
  Format() = FormatSettings{};
}

}  // namespace
}  // namespace trevalo::test
