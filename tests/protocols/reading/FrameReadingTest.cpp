// What the monitor and the trace say the program's frames and records are.
#include "protocols/FrameReading.h"

#include <gtest/gtest.h>

#include "core/FormatSettings.h"
#include "support/ProgramState.h"

namespace trevalo {
namespace {

LineEvent Bytes(LineDirection direction, std::string bytes) {
  LineEvent e;
  e.direction = direction;
  e.bytes = std::move(bytes);
  return e;
}
LineEvent Sent(std::string bytes) {
  return Bytes(LineDirection::kSent, std::move(bytes));
}
LineEvent Received(std::string bytes) {
  return Bytes(LineDirection::kReceived, std::move(bytes));
}

// A status record of Wildcat and Kingbird: net 12.34 kg, tare 5.00, unstable; with its check byte
// when check is set.
std::string StatusRecord(bool check, bool rightSum = true) {
  std::string record = "\x02";
  record += static_cast<char>(0x24);                // point code 4
  record += static_cast<char>(0x10 | 0x08 | 0x01);  // kg, unstable, net
  record += static_cast<char>(0x20);
  record += "001234000500";
  record += '\r';
  if (check) {
    unsigned sum = 0;
    for (const char c : record) sum += static_cast<unsigned char>(c);
    const auto right = static_cast<char>(128 - (sum & 0x7F));
    record += rightSum ? right : static_cast<char>(right ^ 0x01);
  }
  return record;
}

class FrameReadingTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ResetProgramState(); }
  void TearDown() override { test::ResetProgramState(); }
};

TEST_F(FrameReadingTest, CommandsOfTheThreeByteModels) {
  for (Model model : {Model::Tiger15, Model::IcsNt, Model::IcsAw}) {
    EXPECT_EQ(ReadFrame(Sent(std::string("\0\0\3", 3)), model, false), "запрос информации");
    EXPECT_EQ(ReadFrame(Sent(std::string("\0\0\1", 3)), model, false), "тара");
  }
  // Price digits go least significant first: 12,50 is 0 5 2 1 0 0.
  EXPECT_EQ(ReadFrame(Sent(std::string("\0\0\2"
                                       "052100",
                                       9)),
                      Model::Tiger15, false),
            "передача цены 12,50");
  Format().decimalSeparator = '.';
  EXPECT_EQ(ReadFrame(Sent(std::string("\0\0\2"
                                       "999999",
                                       9)),
                      Model::IcsNt, false),
            "передача цены 9999.99");
  // Not a frame of the protocol.
  EXPECT_EQ(ReadFrame(Sent(std::string("\0\0\7", 3)), Model::Tiger15, false), "");
  EXPECT_EQ(ReadFrame(Sent("P"), Model::Tiger15, false), "");
}

TEST_F(FrameReadingTest, DigitRecords) {
  // Weight 0,125, price 12,34, cost 1,54, each field least significant digit first.
  const std::string record =
      "521000"
      "432100"
      "451000";
  EXPECT_EQ(ReadFrame(Received(record), Model::Tiger15, false), "запись: 0,125 кг 12,34 1,54");
  EXPECT_EQ(ReadFrame(Received(record), Model::IcsNt, false), "запись: 0,125 кг 12,34 1,54");
  EXPECT_EQ(ReadFrame(Received("432100000000000000"), Model::IcsAw, false), "запись: 1234");
  EXPECT_EQ(ReadFrame(Received("52100043210045100?"), Model::Tiger15, false), "запись не из цифр");
  // A part of a record read alone is not read as one.
  EXPECT_EQ(ReadFrame(Received("52100043210045100"), Model::Tiger15, false), "");
  // A record framed by a reader reads as the bytes of a read do.
  EXPECT_EQ(ReadFrame(Bytes(LineDirection::kRecord, record), Model::IcsNt, false),
            "запись: 0,125 кг 12,34 1,54");
}

TEST_F(FrameReadingTest, LetterCommands) {
  const struct {
    const char* letter;
    const char* reading;
  } cases[] = {{"T", "тара"}, {"C", "очистка"}, {"P", "запрос информации"}, {"Z", "обнуление"}};
  for (Model model : {Model::Wildcat, Model::TigerE}) {
    for (const auto& c : cases) EXPECT_EQ(ReadFrame(Sent(c.letter), model, false), c.reading);
  }
  EXPECT_EQ(ReadFrame(Sent("TT"), Model::Wildcat, false), "");
}

TEST_F(FrameReadingTest, StatusRecordsAndTheirCheckCharacter) {
  const char* kReading = "запись: 0012.34 kg N; 0005.00 kg T; Вес нестабильный";
  EXPECT_EQ(ReadFrame(Received(StatusRecord(false)), Model::Kingbird, false), kReading);
  EXPECT_EQ(ReadFrame(Received(StatusRecord(false)), Model::Wildcat, false), kReading);
  EXPECT_EQ(ReadFrame(Received(StatusRecord(true)), Model::Wildcat, true), kReading);
  EXPECT_EQ(ReadFrame(Bytes(LineDirection::kRecord, StatusRecord(true)), Model::Wildcat, true),
            kReading);
  EXPECT_EQ(ReadFrame(Received(StatusRecord(true, false)), Model::Wildcat, true),
            "контрольная сумма неверна");
  // Checked only when the option is on, and only on Wildcat.
  EXPECT_EQ(ReadFrame(Received(StatusRecord(true, false)), Model::Wildcat, false), kReading);
  // A report of Tiger E, and bytes without the start byte, are text, not records.
  EXPECT_EQ(ReadFrame(Received("GROSS       1.234 kg\r\n"), Model::TigerE, false), "");
  EXPECT_EQ(ReadFrame(Received("GROSS       1.234 kg\r\n"), Model::Wildcat, false), "");
}

TEST_F(FrameReadingTest, EventsAndDiscardedBytesHaveNoReading) {
  LineEvent event;
  event.text = "порт открыт";
  EXPECT_EQ(ReadFrame(event, Model::Tiger15, false), "");
  EXPECT_EQ(
      ReadFrame(Bytes(LineDirection::kDiscarded, std::string("\0\0\3", 3)), Model::Tiger15, false),
      "");
  EXPECT_EQ(ReadFrame(Bytes(LineDirection::kDropped, "521000432100451000"), Model::IcsNt, false),
            "");
}

}  // namespace
}  // namespace trevalo
