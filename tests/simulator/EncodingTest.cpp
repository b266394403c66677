// The bytes each model puts on the line, against the worked examples of the protocols.
#include <gtest/gtest.h>

#include <string>

#include "DigitProtocol.h"
#include "LetterProtocol.h"

namespace scalesim {
namespace {

Amount A(const char* text) {
  return *ParseAmount(text);
}

TEST(SimDigitRecord, WorkedExampleOfWeightPriceAndCost) {
  // 0.125 kg at 12.34 costs 1.5425, sent as 1.54; each field least significant digit first.
  EXPECT_EQ(EncodeDigitRecord(A("0.125"), A("12.34")),
            "521000"
            "432100"
            "451000");
}

TEST(SimDigitRecord, CostRoundsToTheHundredthAndFieldsClamp) {
  struct Case {
    const char* weight;
    const char* price;
    const char* record;
  };
  const Case cases[] = {
      {"1.234", "12.5",
       "432100"
       "052100"
       "345100"},  // 15.425 -> 15.43, half up
      {"0", "99.99",
       "000000"
       "999900"
       "000000"},
      {"999.999", "9999.99",
       "999999"
       "999999"
       "999999"},  // the cost has no room for more
      {"-1.5", "10",
       "000000"
       "000100"
       "000000"},  // no sign in the record
      {"0.0004", "1",
       "000000"
       "001000"
       "000000"},  // weight to three decimals
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeDigitRecord(A(c.weight), A(c.price)), c.record) << c.weight << " x " << c.price;
  }
}

TEST(SimDigitRecord, ModelFiveCarriesTheWholeWeightFirst) {
  EXPECT_EQ(EncodeWholeWeightRecord(A("1234")), "432100" + std::string(12, '0'));
  EXPECT_EQ(EncodeWholeWeightRecord(A("1234.5")).substr(0, 6), "532100");
  EXPECT_EQ(EncodeWholeWeightRecord(A("0")).size(), 18u);
}

TEST(SimDigitCommands, PriceFrameOfTwelveFiftySetsTheUnitPrice) {
  DigitCommandParser parser;
  const auto commands =
      parser.Feed(std::string("\0\0\x02"
                              "052100",
                              9));
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].kind, DigitCommandKind::PriceTransfer);
  EXPECT_EQ(commands[0].price, A("12.50"));
}

TEST(SimDigitCommands, FramesSplitAcrossReadsAndNoiseBetweenThem) {
  DigitCommandParser parser;
  const std::string stream = std::string(
      "\x41\0\0\x01\0\0\x02"
      "999990\0\0\x03",
      16);
  std::vector<DigitCommand> all;
  for (char byte : stream) {
    for (const DigitCommand& c : parser.Feed(std::string(1, byte))) all.push_back(c);
  }
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].kind, DigitCommandKind::Tare);
  EXPECT_EQ(all[1].kind, DigitCommandKind::PriceTransfer);
  EXPECT_EQ(all[1].price, A("999.99"));
  EXPECT_EQ(all[2].kind, DigitCommandKind::DataRequest);
  EXPECT_EQ(parser.Skipped(), 1u);
}

TEST(SimDigitCommands, PriceFrameCutShortDoesNotSwallowTheNextRequest) {
  DigitCommandParser parser;
  // Two price digits, then a data request: the frame is not a price, the request still counts.
  const auto commands =
      parser.Feed(std::string("\0\0\x02"
                              "12\0\0\x03",
                              8));
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].kind, DigitCommandKind::DataRequest);
}

ScaleState WildcatState(const char* gross, const char* tare) {
  ScaleState s = DefaultState(ScaleModel::Wildcat);
  s.gross = A(gross);
  s.tare = A(tare);
  s.pointCode = 4;
  s.unit = Unit::Kilogram;
  return s;
}

TEST(SimStatusRecord, WorkedExampleAndItsCheckCharacter) {
  const std::string expected =
      "\x02\x34\x31\x20"
      "001234"
      "000500"
      "\r";
  const ScaleState s = WildcatState("17.34", "5");
  EXPECT_EQ(EncodeStatusRecord(s, false), expected);
  EXPECT_EQ(EncodeStatusRecord(s, true), expected + "\x1D");
}

TEST(SimStatusRecord, CheckCharacterIs0x80WhenTheLowSevenBitsAreZero) {
  // 0x02 + 0x7E = 0x80: low 7 bits 0.
  EXPECT_EQ(CheckCharacter(std::string("\x02\x7E") + std::string(15, '\0')), 0x80);
  // The sum wraps at 8 bits: 16 x 0x10 + 0x01 = 0x101 -> 0x01 -> 127.
  EXPECT_EQ(CheckCharacter(std::string(16, '\x10') + "\x01"), 127);
}

TEST(SimStatusRecord, FlagsUnitsAndSign) {
  ScaleState s = WildcatState("2", "3");  // net -1
  s.overload = s.unstable = s.notZeroed = true;
  s.unit = Unit::Pound;
  std::string r = EncodeStatusRecord(s, false);
  EXPECT_EQ(static_cast<unsigned char>(r[2]), 0x20 | 0x01 | 0x02 | 0x04 | 0x08 | 0x40);
  EXPECT_EQ(r[3], 0x20);
  EXPECT_EQ(r.substr(4, 12),
            "000100"
            "000300");

  s = WildcatState("0.5", "0");  // gross, grams
  s.unit = Unit::Gram;
  r = EncodeStatusRecord(s, false);
  EXPECT_EQ(static_cast<unsigned char>(r[2]), 0x20);
  EXPECT_EQ(r[3], 0x21);
}

TEST(SimStatusRecord, PointCodePlacesTheDigits) {
  struct Case {
    int point;
    const char* weight;
    const char* digits;
  };
  const Case cases[] = {{7, "1.23456", "123456"}, {5, "12.3456", "012346"}, {3, "17.36", "000174"},
                        {2, "17.6", "000018"},    {0, "123", "000123"},     {5, "5000", "999999"}};
  for (const Case& c : cases) {
    ScaleState s = WildcatState(c.weight, "0");
    s.pointCode = c.point;
    EXPECT_EQ(EncodeStatusRecord(s, false).substr(1, 1)[0] & 0x07, c.point);
    EXPECT_EQ(EncodeStatusRecord(s, false).substr(4, 6), c.digits) << c.point << " " << c.weight;
  }
}

TEST(SimReport, EachModelFramesItsReport) {
  ScaleState s = WildcatState("17.34", "5");
  const std::string lines =
      "GROSS       17.34 kg\r\n"
      "TARE         5.00 kg\r\n"
      "NET         12.34 kg\r\n";
  EXPECT_EQ(EncodeReport(s), lines);

  s.model = ScaleModel::TigerE;
  EXPECT_EQ(EncodeReport(s), "\x02" + lines);

  s.model = ScaleModel::Kingbird;
  s.unstable = true;
  EXPECT_EQ(EncodeReport(s),
            "\x02"
            "GROSS       17.34 kg \n"
            "TARE         5.00 kg \n"
            "NET         12.34 kg \n"
            "UNSTABLE \n");
}

}  // namespace
}  // namespace scalesim
