// The traffic monitor's rows: bounded, the dropped ones counted, each column's text.
#include "form/MonitorBuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

namespace trevalo {
namespace {

LineEvent Event(LineDirection direction, std::string bytes, std::string text = {}) {
  LineEvent e;
  e.port = 3;
  e.direction = direction;
  e.bytes = std::move(bytes);
  e.text = std::move(text);
  return e;
}

LineEvent Numbered(int n) {
  return Event(LineDirection::kReceived, std::to_string(n));
}

TEST(MonitorBuffer, KeepsTheNewestRowsAndCountsTheDropped) {
  MonitorBuffer rows(5);
  for (int n = 1; n <= 7; ++n) rows.Append(Numbered(n));
  ASSERT_EQ(rows.Size(), 5u);
  EXPECT_EQ(rows.Dropped(), 2u);
  EXPECT_EQ(rows.At(0).bytes, "3");
  EXPECT_EQ(rows.At(4).bytes, "7");

  // A batch larger than the whole table: only its own newest rows stay.
  std::vector<LineEvent> batch;
  for (int n = 8; n <= 19; ++n) batch.push_back(Numbered(n));
  rows.Append(std::move(batch));
  ASSERT_EQ(rows.Size(), 5u);
  EXPECT_EQ(rows.Dropped(), 14u);
  EXPECT_EQ(rows.At(0).bytes, "15");
  EXPECT_EQ(rows.At(4).bytes, "19");

  // A batch that fits beside part of what is there.
  rows.Append({Numbered(20), Numbered(21)});
  EXPECT_EQ(rows.Dropped(), 16u);
  EXPECT_EQ(rows.At(0).bytes, "17");
  EXPECT_EQ(rows.At(4).bytes, "21");

  rows.CountDropped(3);
  EXPECT_EQ(rows.Dropped(), 19u);
  rows.Clear();
  EXPECT_EQ(rows.Size(), 0u);
  EXPECT_EQ(rows.Dropped(), 0u);
}

TEST(MonitorBuffer, ShowsEachColumnAsTheTechnicianReadsIt) {
  LineEvent received = Event(LineDirection::kReceived, "\x02\xc2\xe5\xf1\r\n");
  std::tm tm{};
  tm.tm_year = 126;
  tm.tm_mon = 11;
  tm.tm_mday = 17;
  tm.tm_hour = 9;
  tm.tm_min = 5;
  tm.tm_sec = 7;
  tm.tm_isdst = -1;
  received.time =
      std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(42);
  received.reading = "запись: 1234";
  LineEvent sent = Event(LineDirection::kSent, std::string("\0\0\3", 3));
  sent.port = 12;
  LineEvent record = Event(LineDirection::kRecord, "0125");
  record.reading = "запись: 0,125 кг";
  const LineEvent rows[] = {received,
                            sent,
                            Event(LineDirection::kDiscarded, "\xff"),
                            Event(LineDirection::kEvent, {}, "ошибка линии: чётность"),
                            record,
                            Event(LineDirection::kDropped,
                                  "\x02"
                                  "A",
                                  "не с начала записи")};

  EXPECT_EQ(MonitorCellText(rows[0], MonitorBuffer::kTime), "09:05:07.042");
  EXPECT_EQ(MonitorCellText(rows[0], MonitorBuffer::kPort), "COM3");
  EXPECT_EQ(MonitorCellText(rows[1], MonitorBuffer::kPort), "COM12");
  const char* arrows[] = {"←", "→", "✕", "!", "⇐", "⊘"};
  for (int row = 0; row < 6; ++row) {
    EXPECT_EQ(MonitorCellText(rows[row], MonitorBuffer::kDirection), arrows[row]);
  }
  EXPECT_EQ(MonitorCellText(rows[0], MonitorBuffer::kHex), "02 C2 E5 F1 0D 0A");
  EXPECT_EQ(MonitorCellText(rows[0], MonitorBuffer::kText), "⟨STX⟩Вес⟨CR⟩⟨LF⟩");
  EXPECT_EQ(MonitorCellText(rows[1], MonitorBuffer::kText), "⟨NUL⟩⟨NUL⟩⟨ETX⟩");
  EXPECT_EQ(MonitorCellText(rows[2], MonitorBuffer::kText), "я");
  EXPECT_EQ(MonitorCellText(rows[3], MonitorBuffer::kHex), "");
  EXPECT_EQ(MonitorCellText(rows[3], MonitorBuffer::kText), "ошибка линии: чётность");
  EXPECT_EQ(MonitorCellText(rows[4], MonitorBuffer::kReading), "запись: 0,125 кг");
  EXPECT_EQ(MonitorCellText(rows[5], MonitorBuffer::kText), "⟨STX⟩A");
  EXPECT_EQ(MonitorCellText(rows[5], MonitorBuffer::kReading), "отброшено: не с начала записи");
  EXPECT_EQ(MonitorRowText(rows[0]),
            "09:05:07.042\tCOM3\t←\t02 C2 E5 F1 0D 0A\t⟨STX⟩Вес⟨CR⟩⟨LF⟩\tзапись: 1234");
  // An empty cell inside stays; empty cells at the end are left out.
  const std::string event = MonitorRowText(rows[3]);
  EXPECT_EQ(event.substr(event.find("!\t")), "!\t\tошибка линии: чётность");
  EXPECT_EQ(MonitorColumnCaption(MonitorBuffer::kHex), std::string("Байты"));
}

}  // namespace
}  // namespace trevalo
