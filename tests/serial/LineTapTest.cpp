// The link's tap, on the scripted line: what each port operation reports, and that reporting
// changes nothing the program sees.
#include "serial/LineTap.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/Errors.h"
#include "serial/Link.h"
#include "serial/fake/FakeSerialPort.h"
#include "settings/DeviceSettings.h"
#include "support/FakeUi.h"
#include "support/ScopedHooks.h"

namespace trevalo {
namespace {

struct Recorder : LineSink {
  void OnLineEvent(const LineEvent& event) override { events.push_back(event); }
  std::vector<LineEvent> events;
};

std::string AsString(const std::uint8_t* bytes, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(bytes), n);
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

class LineTapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDeviceSettings();
    ResetLink();
    line = InstallFakeSerial();
    ModelIndex = 3;
    DeviceSettings.SerialNum = 3;
    AttachLineSink(&recorder);
  }
  void TearDown() override {
    DetachLineSink(&recorder);
    ResetLink();
    UninstallFakeSerial();
    ResetDeviceSettings();
  }
  // The events as "dir bytes|text" strings, for compact comparison.
  std::vector<std::string> Seen() const {
    std::vector<std::string> seen;
    for (const auto& e : recorder.events) {
      static constexpr const char* kMarks[] = {">", "<", "x", "!", "=", "~"};
      std::string s = kMarks[static_cast<int>(e.direction)];
      s += e.direction == LineDirection::kEvent ? " " + e.text : " " + HexBytes(e.bytes);
      if (!e.reading.empty()) s += " | " + e.reading;
      if (e.direction == LineDirection::kDropped) s += " | " + e.text;
      seen.push_back(s);
      EXPECT_EQ(e.port, 3);
    }
    return seen;
  }

  test::ScopedHooks hooks;
  std::shared_ptr<FakeLine> line;
  test::FakeUi ui;
  Recorder recorder;
};

TEST_F(LineTapTest, ReportsEachOperationInOrder) {
  line->Arrive("old");  // left over from before the open
  OpenPort(ui);
  TxBuffer[0] = 0;
  TxBuffer[1] = 0;
  TxBuffer[2] = 3;
  WritePort(3);
  // The answer comes in two pieces far enough apart for two reads.
  line->ArriveAt(line->Now() + 5, "0012");
  line->ArriveAt(line->Now() + 50, "34");
  std::uint32_t got = 0;
  ASSERT_TRUE(ReadPort(RxBuffer, 6, got));
  ASSERT_EQ(got, 4u);
  ASSERT_TRUE(ReadPort(RxBuffer + 4, 2, got));
  line->FlagErrors(CE_RXPARITY | CE_FRAME);
  ASSERT_TRUE(QueryLineStatus());
  ClosePort();

  const std::vector<std::string> expected = {
      "! порт открыт: 4800 8E1", "x 6F 6C 64", "> 00 00 03",
      "< 30 30 31 32",           "< 33 34",    "! ошибка контроля четности, ошибка фрейма",
      "! порт закрыт",
  };
  EXPECT_EQ(Seen(), expected);
  EXPECT_EQ(AsString(RxBuffer, 6), "001234");
}

TEST_F(LineTapTest, APurgeShowsWhatItDiscardsAndStillDiscardsIt) {
  OpenPort(ui);
  recorder.events.clear();
  PurgeInput();  // nothing waiting: nothing to show
  line->Arrive(Bytes({0x02, 'A', 0x0D}));
  PurgeInput();
  EXPECT_EQ(Seen(), std::vector<std::string>{"x 02 41 0D"});
  EXPECT_EQ(line->Pending(), "");
  // The open's, and the one that had bytes to discard: a purge of an empty queue leaves the port
  // alone.
  EXPECT_EQ(line->receivePurges, 2);
}

TEST_F(LineTapTest, ALostLineIsReportedOncePerOpen) {
  OpenPort(ui);
  line->failQuery = true;
  line->failRead = true;
  std::uint32_t got = 0;
  EXPECT_FALSE(QueryLineStatus());
  EXPECT_FALSE(ReadPort(RxBuffer, 18, got));
  EXPECT_FALSE(QueryLineStatus());
  ClosePort();
  EXPECT_FALSE(QueryLineStatus());  // closed: no more events
  OpenPort(ui);
  EXPECT_FALSE(QueryLineStatus());
  EXPECT_EQ(Seen(), (std::vector<std::string>{"! порт открыт: 4800 8E1", "! связь потеряна",
                                              "! порт закрыт", "! порт открыт: 4800 8E1",
                                              "! связь потеряна"}));
}

TEST_F(LineTapTest, FailedOpenAndFailedWriteAreEvents) {
  line->failOpen = true;
  EXPECT_THROW(OpenPort(ui), EInOutError);
  TxBuffer[0] = 'T';
  EXPECT_THROW(WritePort(1), EInOutError);  // no port: the open's event says it all
  line->failOpen = false;
  OpenPort(ui);
  line->failWrite = true;
  EXPECT_THROW(WritePort(1), EInOutError);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"! порт не открыт", "! порт открыт: 4800 8E1",
                                              "! ошибка записи"}));
}

// Reads of whatever has arrived, as a reader that gathers a record across reads makes them.
std::uint32_t ReadArrived(FakeLine& line, std::string bytes) {
  line.Arrive(bytes);
  std::uint32_t got = 0;
  EXPECT_TRUE(ReadPort(RxBuffer, static_cast<std::uint32_t>(bytes.size()), got));
  return got;
}

TEST_F(LineTapTest, ReadsGatheredTogetherMakeOneRowAfterWhatCameBefore) {
  OpenPort(ui);
  recorder.events.clear();
  {
    const ReceivedRows rows;
    ReadArrived(*line, "AB");
    {
      const ReceivedRows inner;  // nested: still the one row
      ReadArrived(*line, "C");
    }
    EXPECT_TRUE(recorder.events.empty());
    ReadArrived(*line, "D");
    TxBuffer[0] = 'P';
    WritePort(1);  // any other row lets the gathered one out first
    ReadArrived(*line, "EF");
  }
  ReadArrived(*line, "G");  // no longer gathering
  EXPECT_EQ(Seen(), (std::vector<std::string>{"< 41 42 43 44", "> 50", "< 45 46", "< 47"}));
}

TEST_F(LineTapTest, RecordsAndDropsTakeThePlaceOfTheirBytes) {
  OpenPort(ui);
  recorder.events.clear();
  const auto record = [](const std::string& bytes, std::string reading) {
    TapRecord(3, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
              std::move(reading));
  };
  const auto drop = [](const std::string& bytes, std::string reason) {
    TapDropped(3, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
               std::move(reason));
  };
  {
    const ReceivedRows rows;
    ReadArrived(*line, "xx1234");
    ReadArrived(*line, "56yy");
    record("123456", "шесть");         // inside the gathered row: split around it
    drop("yy", "хвост");               // what is left of it
    ReadArrived(*line, "78");          // the tail of a record whose head went out before
    record("5678", "хвост записи");    // so only the part still gathered is taken
    drop("zz", "не из этого чтения");  // bytes not gathered: a row of its own
    ReadArrived(*line, "9");
  }
  {
    // Records alike: the one begun in an earlier row takes the first bytes, not its twin's.
    const ReceivedRows rows;
    ReadArrived(*line, "cdabcdab");
    record("abcd", {});
    record("abcd", {});
  }
  EXPECT_EQ(Seen(), (std::vector<std::string>{
                        "< 78 78",
                        "= 31 32 33 34 35 36 | шесть",
                        "~ 79 79 | хвост",
                        "= 35 36 37 38 | хвост записи",
                        "~ 7A 7A | не из этого чтения",
                        "< 39",
                        "= 61 62 63 64",
                        "= 61 62 63 64",
                        "< 61 62",
                    }));
}

TEST_F(LineTapTest, TheFrameReaderGivesReadingsToBytesOnly) {
  SetFrameReader([](const LineEvent& e) { return "read " + HexBytes(e.bytes); });
  OpenPort(ui);
  TxBuffer[0] = 'P';
  WritePort(1);
  const std::string record = "01";
  TapRecord(3, reinterpret_cast<const std::uint8_t*>(record.data()), 2);
  TapRecord(3, reinterpret_cast<const std::uint8_t*>(record.data()), 2, "own");
  TapDropped(3, reinterpret_cast<const std::uint8_t*>(record.data()), 2, "why");
  SetFrameReader({});
  ASSERT_EQ(recorder.events.size(), 5u);
  EXPECT_EQ(recorder.events[0].reading, "");
  EXPECT_EQ(recorder.events[1].reading, "read 50");
  // A record's own meaning stands; the reader gives one to a record that has none.
  EXPECT_EQ(recorder.events[2].reading, "read 30 31");
  EXPECT_EQ(recorder.events[3].reading, "own");
  EXPECT_EQ(recorder.events[4].reading, "");
}

// A sink that detaches the next one from inside its own call.
struct Detacher : LineSink {
  void OnLineEvent(const LineEvent&) override {
    ++calls;
    DetachLineSink(other);
  }
  LineSink* other = nullptr;
  int calls = 0;
};

TEST_F(LineTapTest, DetachedSinksHearNothing) {
  DetachLineSink(&recorder);
  EXPECT_FALSE(LineTapActive());
  Detacher first;
  Recorder second;
  first.other = &second;
  AttachLineSink(&first);
  AttachLineSink(&second);
  AttachLineSink(&first);  // once only
  OpenPort(ui);
  ClosePort();
  DetachLineSink(&first);
  EXPECT_EQ(first.calls, 2);
  EXPECT_TRUE(second.events.empty());
  EXPECT_FALSE(LineTapActive());
}

TEST(LineErrorEventText, NamesEachKindOfError) {
  // The words of the program's own line-error boxes.
  EXPECT_EQ(LineErrorEventText(CE_RXPARITY), "ошибка контроля четности");
  EXPECT_EQ(LineErrorEventText(CE_FRAME | CE_IOE), "ошибка фрейма, ошибка ввода/вывода");
  EXPECT_EQ(LineErrorEventText(CE_OVERRUN | CE_RXOVER | CE_BREAK),
            "переполнение порта, переполнение буфера, разрыв линии");
  EXPECT_EQ(LineErrorEventText(0x8000), "ошибка линии: код 32768");
}

}  // namespace
}  // namespace trevalo
