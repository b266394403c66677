#include "acquisition/PollingTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SampleRecords.h"
#include "core/Errors.h"
#include "core/FormatSettings.h"
#include "core/ReadingTime.h"
#include "protocols/ContinuousOutput.h"
#include "protocols/LetterCommands.h"
#include "protocols/Reading.h"
#include "protocols/letter/LetterFixture.h"
#include "results/ResultsLog.h"
#include "serial/LineTap.h"
#include "serial/Link.h"
#include "serial/fake/FakeSerialPort.h"
#include "settings/DeviceSettings.h"
#include "support/FakeUi.h"
#include "support/ProgramState.h"
#include "support/TempDir.h"

namespace trevalo::test {
namespace {

const std::string kFrame =
    "Ошибка фрейма. Проверьте правильность настройки последовательного порта";
const std::string kIoe =
    "Ошибка ввода/вывода. Проверьте правильность настройки последовательного порта";
const std::string kParity =
    "Ошибка контроля четности. Проверьте правильность настройки последовательного порта";

// kRecord as the window shows it.
const std::string kRecordText = " 0012.34 kg N\r\n 0005.00 kg T\r\n";

// The letter-protocol fixture, with the fake line's clock moved by the tick's waits.
class PollingTimer : public LetterFixture {
 protected:
  void SetUp() override {
    LetterFixture::SetUp();
    ui.onDelay = [this](std::uint32_t ms) {
      timerOnInWait.push_back(ui.timerEnabled);
      line->Advance(ms);
    };
  }

  void Open(Model model, const char* mode = kModeContinuous) { LetterFixture::Open(model, mode); }
  // The tick as the window's guard runs it: an error raised ends the tick and is kept.
  std::string Tick() {
    return RaisedBy([this] { Timer1Timer(ui); });
  }

  std::vector<bool> timerOnInWait;
};

// ---------------------------------------------------------------------------------------------
// Dispatch.

TEST_F(PollingTimer, Model0TickTouchesNothing) {
  Open(Model::Tiger15);
  line->Arrive(kDigits);
  line->FlagErrors(CE_FRAME);
  LineErrorCount = 4;
  const auto calls = line->calls;
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(line->calls, calls);
  EXPECT_EQ(line->Pending(), kDigits);
  EXPECT_EQ(LineErrorCount, 4);
  EXPECT_EQ(ui.memo, "previous");
}

TEST_F(PollingTimer, DispatchesByModelAndMode) {
  struct Row {
    Model model;
    const char* mode;
    bool capture;
  };
  const std::vector<Row> rows = {
      {Model::Wildcat, kModeRequest, true},
      {Model::Kingbird, kModeRequest, true},
      {Model::Wildcat, kModeContinuous, false},
      {Model::Kingbird, kModeContinuous, false},
      {Model::Wildcat, "request", false},
      {Model::Kingbird, "", false},
      {Model::Wildcat, "REQUEST ", false},
      {Model::TigerE, kModeContinuous, true},
      {Model::TigerE, "", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(ModelName(IndexOf(r.model))) + " '" + r.mode + "'");
    ClosePort();
    Open(r.model, r.mode);
    ui.delays.clear();
    ui.memo = "previous";
    LineErrorCount = 3;
    line->Arrive(kRecord + '\x1D');
    EXPECT_EQ(Tick(), "");
    EXPECT_EQ(LineErrorCount, 0);
    if (r.capture) {
      ASSERT_FALSE(ui.delays.empty());
      EXPECT_EQ(ui.delays.front(), 63u);
      EXPECT_EQ(ui.memo, r.model == Model::Wildcat ? kRecord + '\x1D' : kRecord.substr(1) + '\x1D');
    } else {
      EXPECT_TRUE(ui.delays.empty());
      EXPECT_EQ(ui.memo, kRecordText);
    }
    EXPECT_EQ(line->Pending(), "");
  }
}

TEST_F(PollingTimer, IdleTickLeavesTheCountAndShowsNothing) {
  for (Model model : {Model::Wildcat, Model::Kingbird, Model::TigerE}) {
    ClosePort();
    Open(model, kModeRequest);
    LineErrorCount = 5;
    EXPECT_EQ(Tick(), "");
    EXPECT_EQ(LineErrorCount, 5);
    EXPECT_TRUE(ui.delays.empty());
    EXPECT_EQ(ui.memo, "previous");
  }
}

TEST_F(PollingTimer, CaptureWaitsWithTheTimerOff) {
  DeviceSettings.SerialBaudRate = kCbr4800;
  Open(Model::TigerE);
  ui.timerEnabled = true;
  line->Arrive("\x02report");
  // The real timer fires only while enabled: a tick inside the wait would be a nested one.
  int nested = 0;
  ui.onDelay = [&](std::uint32_t ms) {
    if (ui.timerEnabled) ++nested;
    line->Advance(ms);
  };
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(nested, 0);
  ASSERT_FALSE(ui.delays.empty());
  EXPECT_EQ(ui.delays.front(), 125u);
  EXPECT_EQ(ui.timerSwitches, (std::vector<bool>{false, true}));
  EXPECT_EQ(ui.memo, "report");
}

// ---------------------------------------------------------------------------------------------
// The line-error watch.

TEST_F(PollingTimer, TenthLineErrorTickIsShownOnceWithTheTimerOff) {
  struct Row {
    std::uint32_t flags;
    const std::string* message;
  };
  const std::vector<Row> rows = {{CE_FRAME, &kFrame},
                                 {CE_IOE, &kIoe},
                                 {CE_RXPARITY, &kParity},
                                 {CE_FRAME | CE_RXPARITY, &kFrame},
                                 {CE_IOE | CE_RXPARITY | CE_OVERRUN, &kIoe}};
  for (Model model : {Model::Wildcat, Model::Kingbird, Model::TigerE}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(ModelName(IndexOf(model))) + " flags " + std::to_string(r.flags));
      ClosePort();
      Open(model);
      ui.messages.clear();
      ui.timerOnAtMessage.clear();
      const int purges = line->receivePurges;
      for (int i = 1; i <= 9; ++i) {
        line->Arrive(kRecord);
        line->FlagErrors(r.flags);
        EXPECT_EQ(Tick(), "");
        EXPECT_EQ(LineErrorCount, i);
        EXPECT_EQ(line->Pending(), "");
      }
      EXPECT_EQ(line->receivePurges, purges + 9);
      EXPECT_TRUE(ui.messages.empty());
      EXPECT_TRUE(ui.timerSwitches.empty());
      line->FlagErrors(r.flags);
      EXPECT_EQ(Tick(), "");
      EXPECT_EQ(ui.messages, std::vector<std::string>{*r.message});
      EXPECT_EQ(ui.timerOnAtMessage, std::vector<bool>{false});
      EXPECT_EQ(ui.timerSwitches, (std::vector<bool>{false, true}));
      EXPECT_EQ(LineErrorCount, 0);
      EXPECT_EQ(ui.memo, "previous");
    }
  }
}

TEST_F(PollingTimer, OtherLineFlagsAreIgnored) {
  Open(Model::Wildcat);
  LineErrorCount = 4;
  line->Arrive(kRecord);
  line->FlagErrors(CE_OVERRUN | CE_BREAK | CE_RXOVER);
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(LineErrorCount, 0);
  EXPECT_EQ(ui.memo, kRecordText);
}

TEST_F(PollingTimer, IdleTicksDoNotBreakTheRunOfErrorTicks) {
  Open(Model::Wildcat);
  for (int i = 1; i <= 6; ++i) {
    line->FlagErrors(CE_FRAME);
    Tick();
    Tick();  // idle
    EXPECT_EQ(LineErrorCount, i);
  }
  line->Arrive(kRecord);
  Tick();
  EXPECT_EQ(LineErrorCount, 0);
  EXPECT_TRUE(ui.messages.empty());
}

// When the port is not open the line query fails; counts from an earlier query must not send
// the tick to a dead port.
TEST_F(PollingTimer, FailedLineQueryIsAQuietTick) {
  for (Model model : {Model::Wildcat, Model::Kingbird, Model::TigerE}) {
    SCOPED_TRACE(ModelName(IndexOf(model)));
    ClosePort();
    line->failOpen = false;
    Open(model, model == Model::Kingbird ? kModeRequest : kModeContinuous);
    ui.timerEnabled = true;
    line->failOpen = true;
    ClosePort();
    EXPECT_THROW(OpenPort(ui), EInOutError);
    for (int i = 0; i < 12; ++i) {
      LineErrors = CE_FRAME;
      BytesWaiting = 40;
      LineErrorCount = 2;
      EXPECT_EQ(Tick(), "");
      EXPECT_EQ(LineErrorCount, 2);
    }
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.delays.empty());
    EXPECT_EQ(ui.memo, "previous");
  }
  // A port that is open but whose query fails reads the same way.
  ClosePort();
  line->failOpen = false;
  Open(Model::Wildcat);
  line->Arrive(kRecord);
  line->failQuery = true;
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(line->Pending(), kRecord);
  EXPECT_EQ(ui.memo, "previous");
}

TEST_F(PollingTimer, CaptureErrorsReachTheGuardWithTheTimerOn) {
  Open(Model::Kingbird, kModeRequest);
  ui.timerEnabled = true;
  line->Arrive("report");
  line->failRead = true;
  EXPECT_EQ(Tick(), "Ошибка чтения из порта COM3");
  EXPECT_TRUE(ui.timerEnabled);
}

// ---------------------------------------------------------------------------------------------
// Digit records of models 3 and 5.

// At 4800 baud, 8 data bits, even parity and one stop bit a character takes 2.29 ms on the
// line; the fake line counts whole ms.
constexpr std::uint64_t kCharMs = 2;
// A second record, 2.5 kg at 7.5 costing 18.75: a mix of the two shows in every field.
const std::string kOtherDigits = "005200057000578100";

class DigitRecord : public PollingTimer {
 protected:
  void SetUp() override {
    PollingTimer::SetUp();
    DeviceSettings.DataNeedSaveReq = true;
    ui.weight = "w";
    ui.price = "p";
    ui.cost = "c";
  }

  // Opens the port and lets the ticks see the line quiet, as a scale between records leaves it.
  void OpenQuiet(Model model) {
    Open(model);
    nextTickMs = line->Now();
    TickOn();
    ASSERT_EQ(ReadingsTaken, 0u);
  }

  // The next tick of the window's 100 ms timer (at once when the last one ran over); returns
  // what it raised and how long it kept the window waiting.
  std::string TickOn(std::uint64_t* tookMs = nullptr) {
    if (line->Now() < nextTickMs) line->Advance(nextTickMs - line->Now());
    const std::uint64_t start = line->Now();
    std::string raised = Tick();
    if (tookMs != nullptr) *tookMs = line->Now() - start;
    nextTickMs = std::max(nextTickMs + 100, line->Now());
    return raised;
  }

  // Ticks until the clock reaches ms; the readings shown, in order, by the weight field.
  std::vector<std::string> TickUntil(std::uint64_t ms) {
    std::vector<std::string> shown;
    while (line->Now() < ms) {
      const std::uint64_t before = ReadingsTaken;
      EXPECT_EQ(TickOn(), "");
      if (ReadingsTaken != before) shown.push_back(ui.weight);
    }
    return shown;
  }

  std::uint64_t nextTickMs = 0;
};

TEST_F(DigitRecord, Model3ShowsStampsAndLogsARecordAfterASilence) {
  OpenQuiet(Model::IcsNt);
  LineErrorCount = 6;
  line->ArriveAt(line->Now() + 20, kDigits);
  EXPECT_EQ(TickOn(), "");
  EXPECT_EQ(ui.weight, "0,125");
  EXPECT_EQ(ui.price, "12,34");
  EXPECT_EQ(ui.cost, "1,54");
  EXPECT_EQ(ui.readingTime, kStamp);
  EXPECT_EQ(LogFile(), std::string(kStamp) + "\t0,125\t12,34\t1,54\r\n");
  EXPECT_EQ(LineErrorCount, 6);  // no watch for these models
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DigitRecord, Model5ShowsTheWholeWeightInTheMemo) {
  OpenQuiet(Model::IcsAw);
  line->ArriveAt(line->Now() + 10,
                 "432100"
                 "999999999999");
  EXPECT_EQ(TickOn(), "");
  EXPECT_EQ(ui.memo, "1234");
  EXPECT_EQ(ui.weight, "w");
  EXPECT_EQ(ui.readingTime, kStamp);
  EXPECT_EQ(LogFile(), std::string(kStamp) + "\t1234\r\n");
}

TEST_F(DigitRecord, RecordWhoseStartWasNotSeenIsNoReading) {
  // Right after the open, after a purge by another step, and after a read by another step,
  // eighteen bytes may be the tail of one record and the head of the next.
  const std::vector<std::pair<const char*, std::function<void()>>> starts = {
      {"open", [] {}},
      {"purge",
       [this] {
         TickOn();
         line->Arrive("9");
         PurgeInput();
       }},
      {"read",
       [this] {
         TickOn();
         line->Arrive("9");
         std::uint8_t byte = 0;
         std::uint32_t got = 0;
         ReadPort(&byte, 1, got);
       }},
  };
  for (const auto& [name, start] : starts) {
    SCOPED_TRACE(name);
    ClosePort();
    Open(Model::IcsNt);
    nextTickMs = line->Now();
    start();
    line->ArriveAt(line->Now() + 1, kDigits);
    EXPECT_EQ(TickUntil(line->Now() + 1000), std::vector<std::string>{});
    // The silence after it starts the next one.
    line->ArriveAt(line->Now() + 10, kOtherDigits);
    EXPECT_EQ(TickUntil(line->Now() + 200), std::vector<std::string>{"2,500"});
  }
}

TEST_F(DigitRecord, LineErrorDropsTheRecordItCameWith) {
  OpenQuiet(Model::IcsNt);
  line->ArriveAt(line->Now() + 10, kDigits.substr(0, 9));
  line->ArriveAt(line->Now() + 30, kDigits.substr(9));
  EXPECT_EQ(TickOn(), "");
  line->FlagErrors(CE_RXPARITY);
  EXPECT_EQ(TickUntil(line->Now() + 500), std::vector<std::string>{});
  // An error a silence before a record leaves it alone.
  line->FlagErrors(CE_FRAME);
  EXPECT_EQ(TickOn(), "");
  line->ArriveAt(line->Now() + 60, kOtherDigits);
  EXPECT_EQ(TickUntil(line->Now() + 300), std::vector<std::string>{"2,500"});
}

// Records sent one after the other, each byte a character time after the one before, with
// pauseMs of silence between records, starting atMs; count records.
void SendRecords(FakeLine& line, std::uint64_t atMs, std::uint64_t pauseMs, int count) {
  const std::uint64_t period = kDigits.size() * kCharMs + pauseMs;
  for (int i = 0; i < count; ++i) {
    line.ArrivePaced(atMs + i * period, i % 2 == 0 ? kDigits : kOtherDigits, kCharMs);
  }
}

TEST_F(DigitRecord, EveryTickAfterTheFirstRecordShowsOneWhateverThePhase) {
  // Two records alternate with 50 ms pauses (a period of 86 ms against the 100 ms tick),
  // starting anywhere in a tick. Once the first is read, every tick shows the latest record
  // whose silence after it has come, never a mix of two.
  for (std::uint64_t offset = 0; offset < 100; offset += 7) {
    SCOPED_TRACE("records start " + std::to_string(offset) + " ms into a tick");
    ClosePort();
    ReadingsTaken = 0;
    OpenQuiet(Model::IcsNt);
    const std::uint64_t start = nextTickMs + offset;
    SendRecords(*line, start, 50, 30);
    const std::uint64_t lastEnd = start + 29 * 86 + 36;
    std::vector<bool> shown;
    // Up to the tick in which the silence after the last record comes.
    while (nextTickMs < lastEnd + 32) {
      const std::uint64_t before = ReadingsTaken;
      EXPECT_EQ(TickOn(), "");
      shown.push_back(ReadingsTaken != before);
      EXPECT_EQ(ui.price, ui.weight == "0,125" ? "12,34" : ui.weight == "w" ? "p" : "7,50");
    }
    const auto first = std::find(shown.begin(), shown.end(), true);
    EXPECT_LE(first - shown.begin(), 3);
    EXPECT_EQ(std::find(first, shown.end(), false), shown.end());
  }
}

TEST_F(DigitRecord, ScaleWithoutPausesGivesNoReadingAndTicksStayShort) {
  OpenQuiet(Model::IcsNt);
  SendRecords(*line, line->Now() + 1, 0, 60);
  std::uint64_t longest = 0;
  while (line->Now() < 3000) {
    std::uint64_t took = 0;
    EXPECT_EQ(TickOn(&took), "");
    longest = std::max(longest, took);
  }
  EXPECT_EQ(ui.weight, "w");
  EXPECT_EQ(ui.readingTime, "earlier");
  EXPECT_EQ(LogFile(), "<none>");
  EXPECT_LE(longest, 110u);
}

TEST_F(DigitRecord, TricklingLineKeepsTicksShort) {
  // A byte every 50 to 80 ms: no record, and no tick keeps the window waiting long.
  OpenQuiet(Model::IcsNt);
  std::uint64_t at = line->Now();
  for (int i = 0; i < 60; ++i) line->ArriveAt(at += 50 + (i * 7) % 31, "5");
  std::uint64_t longest = 0;
  while (line->Now() < at + 200) {
    std::uint64_t took = 0;
    EXPECT_EQ(TickOn(&took), "");
    longest = std::max(longest, took);
  }
  EXPECT_EQ(ReadingsTaken, 0u);
  EXPECT_LE(longest, 110u);
}

struct EventRecorder : LineSink {
  void OnLineEvent(const LineEvent& event) override {
    if (event.direction == LineDirection::kEvent) events.push_back(event.text);
    if (event.direction == LineDirection::kDropped)
      drops.push_back(event.text + ": " + event.bytes);
    if (event.direction == LineDirection::kRecord) records.push_back(event.bytes);
  }
  std::vector<std::string> events;
  std::vector<std::string> drops;
  std::vector<std::string> records;
};

TEST_F(DigitRecord, FramedRecordWithANonDigitIsDropped) {
  EventRecorder monitor;
  AttachLineSink(&monitor);
  const std::vector<std::string> bad = {"521 00432100451000", "52100043210045100\xFF",
                                        std::string("521000\x00"
                                                    "32100451000",
                                                    18)};
  for (const std::string& record : bad) {
    OpenQuiet(Model::IcsNt);
    line->ArriveAt(line->Now() + 10, record);
    EXPECT_EQ(TickUntil(line->Now() + 300), std::vector<std::string>{});
    EXPECT_EQ(ui.weight, "w");
    EXPECT_EQ(LogFile(), "<none>");
    ClosePort();
  }
  DetachLineSink(&monitor);
  // The traffic monitor is told why each was dropped.
  std::vector<std::string> expected;
  for (const std::string& record : bad)
    expected.push_back(std::string(kDropNotDigits) + ": " + record);
  EXPECT_EQ(monitor.drops, expected);
  EXPECT_TRUE(monitor.records.empty());
}

TEST_F(DigitRecord, MonitorIsToldOfEachRecordAndOfTheBytesDroppedWhole) {
  EventRecorder monitor;
  AttachLineSink(&monitor);
  OpenQuiet(Model::IcsNt);
  const auto now = line->Now();
  line->ArrivePaced(now + 10, "12345", kCharMs);
  line->ArrivePaced(now + 200, kDigits + kDigits, kCharMs);
  line->ArrivePaced(now + 400, kOtherDigits, kCharMs);
  line->ArrivePaced(now + 500, kDigits, kCharMs);
  TickUntil(now + 700);
  DetachLineSink(&monitor);
  EXPECT_EQ(monitor.drops, (std::vector<std::string>{
                               "короче записи: 12345",
                               "длиннее записи: между записями нет паузы: " + kDigits + kDigits}));
  EXPECT_EQ(monitor.records, (std::vector<std::string>{kOtherDigits, kDigits}));
}

TEST_F(DigitRecord, OnlyEighteenBytesBetweenTwoSilencesAreARecord) {
  OpenQuiet(Model::IcsNt);
  const auto now = line->Now();
  // Noise, a record cut by a pause, its rest, then a whole record.
  line->ArrivePaced(now + 10, "12345", kCharMs);
  line->ArrivePaced(now + 100, "4321004", kCharMs);
  line->ArrivePaced(now + 200, kDigits.substr(7), kCharMs);
  line->ArrivePaced(now + 300, kOtherDigits, kCharMs);
  EXPECT_EQ(TickUntil(now + 500), std::vector<std::string>{"2,500"});
  EXPECT_EQ(ui.cost, "18,75");
}

TEST_F(DigitRecord, ZeroWeightIsShownButNotLogged) {
  OpenQuiet(Model::IcsNt);
  line->ArriveAt(line->Now() + 10, "000000432100451000");
  EXPECT_EQ(TickOn(), "");
  EXPECT_EQ(ui.weight, "0,000");
  EXPECT_EQ(ui.price, "12,34");
  EXPECT_EQ(ui.readingTime, kStamp);
  EXPECT_EQ(LogFile(), "<none>");
}

TEST_F(DigitRecord, FailedReadIsShownAtEveryTick) {
  for (Model model : {Model::IcsNt, Model::IcsAw}) {
    ClosePort();
    Open(model);
    ui.messages.clear();
    ui.timerOnAtMessage.clear();
    line->failRead = true;
    for (int i = 0; i < 2; ++i) {
      line->Arrive("12");
      EXPECT_EQ(Tick(), "");
      EXPECT_EQ(line->Pending(), "");
    }
    EXPECT_EQ(ui.messages, std::vector<std::string>(2, "Ошибка чтения из порта COM3"));
    EXPECT_EQ(ui.timerOnAtMessage, std::vector<bool>(2, false));
    EXPECT_EQ(ui.timerSwitches, (std::vector<bool>{false, true, false, true}));
    line->failRead = false;
  }
}

// The failed open has said so; the reconnect brings the port back, the ticks wait for it.
TEST_F(DigitRecord, PortNotOpenLeavesTheTicksIdle) {
  Open(Model::IcsAw);
  line->failOpen = true;
  ClosePort();
  EXPECT_THROW(OpenPort(ui), EInOutError);
  const int purges = line->receivePurges;
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(Tick(), "");
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(line->receivePurges, purges);
}

TEST_F(DigitRecord, LogFailureIsRaised) {
  OpenQuiet(Model::IcsNt);
  WriteFileBytes(dir.File("plain"), "x");
  DeviceSettings.DataFileName = dir.File("plain/results.txt");
  line->ArriveAt(line->Now() + 10, kDigits);
  EXPECT_EQ(TickOn(), "Не удается открыть файл " + DeviceSettings.DataFileName);
  EXPECT_EQ(ui.weight, "0,125");
}

}  // namespace
}  // namespace trevalo::test
