#include "acquisition/PollingTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

class DigitRecord : public PollingTimer {
 protected:
  void SetUp() override {
    PollingTimer::SetUp();
    DeviceSettings.DataNeedSaveReq = true;
    ui.weight = "w";
    ui.price = "p";
    ui.cost = "c";
  }
};

TEST_F(DigitRecord, Model3ShowsStampsAndLogsARecordThatFollowsThePurge) {
  Open(Model::IcsNt);
  line->Arrive("stale answer");
  line->ArriveAt(line->Now() + 20, kDigits);
  LineErrorCount = 6;
  line->FlagErrors(CE_FRAME);
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(ui.weight, "0,125");
  EXPECT_EQ(ui.price, "12,34");
  EXPECT_EQ(ui.cost, "1,54");
  EXPECT_EQ(ui.readingTime, kStamp);
  EXPECT_EQ(LogFile(), std::string(kStamp) + "\t0,125\t12,34\t1,54\r\n");
  EXPECT_EQ(LineErrorCount, 6);  // no watch for these models
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DigitRecord, AnswerRightAfterThePurgeIsTakenOnlyWhenTheLineWasQuietBefore) {
  // A scale answering a request starts 1 ms after the tick's purge. On a quiet line the silence
  // before the answer began before the purge and the answer is the record; bytes the purge threw
  // away may have been the head of that same record, and then it is not.
  for (const bool discarded : {false, true}) {
    SCOPED_TRACE(discarded ? "the purge discarded a byte" : "quiet line");
    ClosePort();
    Open(Model::IcsNt);
    ui.weight = "w";
    line->Advance(50);
    if (discarded) line->Arrive("9");
    line->ArriveAt(line->Now() + 1, kDigits);
    EXPECT_EQ(Tick(), "");
    EXPECT_EQ(ui.weight, discarded ? "w" : "0,125");
  }
}

TEST_F(DigitRecord, Model5ShowsTheWholeWeightInTheMemo) {
  Open(Model::IcsAw);
  line->ArriveAt(line->Now() + 10,
                 "432100"
                 "999999999999");
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(ui.memo, "1234");
  EXPECT_EQ(ui.weight, "w");
  EXPECT_EQ(ui.readingTime, kStamp);
  EXPECT_EQ(LogFile(), std::string(kStamp) + "\t1234\r\n");
}

TEST_F(DigitRecord, AnswerBeforeTheTickIsDroppedAfterOneTimeOut) {
  Open(Model::IcsNt);
  line->Arrive(kDigits);
  const auto start = line->Now();
  EXPECT_EQ(Tick(), "");
  EXPECT_GE(line->Now() - start, 102u);
  EXPECT_LE(line->Now() - start, 110u);
  EXPECT_EQ(ui.weight, "w");
  EXPECT_EQ(ui.readingTime, "earlier");
  EXPECT_EQ(LogFile(), "<none>");
}

TEST_F(DigitRecord, TimeOutAfterSeventeenBytesShowsNothing) {
  Open(Model::IcsNt);
  line->ArriveAt(line->Now() + 10, kDigits.substr(0, 17));
  line->ArriveAt(line->Now() + 500, kDigits.substr(17));
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(ui.weight, "w");
  EXPECT_EQ(ui.readingTime, "earlier");
  // The next tick starts from scratch.
  line->ArriveAt(line->Now() + 10, kDigits);
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(ui.weight, "0,125");
}

// At 4800 baud, 8 data bits, even parity and one stop bit a character takes 2.29 ms on the
// line, so three character times of silence are 6.875 ms; the fake line counts whole ms.
constexpr std::uint64_t kCharMs = 2;
// A second record, 2.5 kg at 7.5 costing 18.75: a mix of the two shows in every field.
const std::string kOtherDigits = "005200057000578100";

// Records sent one after the other, each byte a character time after the one before, with
// pauseMs of silence between records, starting atMs.
void SendRecords(FakeLine& line, std::uint64_t atMs, std::uint64_t pauseMs, int count) {
  const std::uint64_t period = kDigits.size() * kCharMs + pauseMs;
  for (int i = 0; i < count; ++i) {
    line.ArrivePaced(atMs + i * period, i % 2 == 0 ? kDigits : kOtherDigits, kCharMs);
  }
}

TEST_F(DigitRecord, RecordIsTakenOnlyAfterASilenceWhereverThePurgeFalls) {
  // The tick's purge lands at the start, inside or at the end of a record, or in a pause: the
  // reading is always one whole record as the scale sent it, never a tail and a head.
  for (std::uint64_t pause : {8, 30}) {
    for (std::uint64_t offset = 0; offset < 36 + pause; offset += 3) {
      SCOPED_TRACE("pause " + std::to_string(pause) + " ms, purge " + std::to_string(offset) +
                   " ms into the first record");
      ClosePort();
      Open(Model::IcsNt);
      ui.weight = ui.price = ui.cost = "w";
      const std::uint64_t start = line->Now();
      SendRecords(*line, start - std::min(start, offset), pause, 4);
      EXPECT_EQ(Tick(), "");
      const bool first = ui.weight == "0,125";
      EXPECT_EQ(ui.weight, first ? "0,125" : "2,500");
      EXPECT_EQ(ui.price, first ? "12,34" : "7,50");
      EXPECT_EQ(ui.cost, first ? "1,54" : "18,75");
      line->Advance(1000);
      line->ClearInput();
    }
  }
}

TEST_F(DigitRecord, ScaleWithoutPausesGivesNoReading) {
  Open(Model::IcsNt);
  const auto start = line->Now();
  SendRecords(*line, start + 1, 0, 20);
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(ui.weight, "w");
  EXPECT_EQ(ui.readingTime, "earlier");
  EXPECT_EQ(LogFile(), "<none>");
  // The tick gives up after three records' worth of bytes instead of reading on.
  EXPECT_LT(line->Now() - start, 3 * 18 * kCharMs + 10);
}

struct EventRecorder : LineSink {
  void OnLineEvent(const LineEvent& event) override {
    if (event.direction == LineDirection::kEvent) events.push_back(event.text);
  }
  std::vector<std::string> events;
};

TEST_F(DigitRecord, FramedRecordWithANonDigitIsDropped) {
  EventRecorder monitor;
  AttachLineSink(&monitor);
  const std::vector<std::string> bad = {"521 00432100451000", "52100043210045100\xFF",
                                        std::string("521000\x00"
                                                    "32100451000",
                                                    18)};
  for (const std::string& record : bad) {
    Open(Model::IcsNt);
    line->ArriveAt(line->Now() + 10, record);
    EXPECT_EQ(Tick(), "");
    EXPECT_EQ(ui.weight, "w");
    EXPECT_EQ(ui.readingTime, "earlier");
    EXPECT_EQ(LogFile(), "<none>");
    ClosePort();
  }
  DetachLineSink(&monitor);
  // The traffic monitor is told why each was dropped.
  EXPECT_EQ(
      std::count(monitor.events.begin(), monitor.events.end(), std::string(kEventNotADigitRecord)),
      3);
}

TEST_F(DigitRecord, SilenceInsideARecordStartsAfreshFromIt) {
  Open(Model::IcsNt);
  const auto now = line->Now();
  // Noise, then a record cut by a pause: only the eighteen bytes after the last silence count.
  line->ArrivePaced(now + 10, "12345", kCharMs);
  line->ArrivePaced(now + 40, "4321004", kCharMs);
  line->ArrivePaced(now + 70, kOtherDigits, kCharMs);
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(ui.weight, "2,500");
  EXPECT_EQ(ui.cost, "18,75");

  // A fragment after the silence followed by a time-out is no reading.
  ui.weight = "w";
  line->ArrivePaced(line->Now() + 10, kDigits.substr(0, 12), kCharMs);
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(ui.weight, "w");
}

TEST_F(DigitRecord, ZeroWeightIsShownButNotLogged) {
  Open(Model::IcsNt);
  line->ArriveAt(line->Now() + 10, "000000432100451000");
  EXPECT_EQ(Tick(), "");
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
  Open(Model::IcsNt);
  WriteFileBytes(dir.File("plain"), "x");
  DeviceSettings.DataFileName = dir.File("plain/results.txt");
  line->ArriveAt(line->Now() + 10, kDigits);
  EXPECT_EQ(Tick(), "Не удается открыть файл " + DeviceSettings.DataFileName);
  EXPECT_EQ(ui.weight, "0,125");
}

}  // namespace
}  // namespace trevalo::test
