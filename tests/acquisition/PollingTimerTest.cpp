#include "acquisition/PollingTimer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/FormatSettings.h"
#include "core/ReadingTime.h"
#include "protocols/ContinuousOutput.h"
#include "protocols/LetterCommands.h"
#include "protocols/Reading.h"
#include "protocols/letter/LetterFixture.h"
#include "results/ResultsLog.h"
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

// Model 1's worked record: 0012.34 kg net, tare 0005.00.
const std::string kRecord(
    "\x02\x34\x31\x20"
    "001234"
    "000500"
    "\x0D",
    17);
const std::string kRecordText = " 0012.34 kg N\r\n 0005.00 kg T\r\n";
// 0.125 kg at 12.34 costing 1.54, each field least significant digit first.
const std::string kDigits = "521000432100451000";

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
    try {
      Timer1Timer(ui);
    } catch (const AppError& e) {
      return e.what();
    }
    return "";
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
      EXPECT_EQ(ui.delays, std::vector<std::uint32_t>{63});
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
  EXPECT_EQ(ui.delays, std::vector<std::uint32_t>{125});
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

TEST_F(DigitRecord, Model5ShowsTheWholeWeightInTheMemo) {
  Open(Model::IcsAw);
  line->ArriveAt(line->Now() + 1,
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
  line->ArriveAt(line->Now() + 1, kDigits.substr(0, 17));
  line->ArriveAt(line->Now() + 500, kDigits.substr(17));
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(ui.weight, "w");
  EXPECT_EQ(ui.readingTime, "earlier");
  // The next tick starts from scratch.
  line->ArriveAt(line->Now() + 1, kDigits);
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(ui.weight, "0,125");
}

TEST_F(DigitRecord, ScaleWithoutPausesGivesEighteenBytesFromWhereverTheyStart) {
  Open(Model::IcsNt);
  line->ArriveAt(line->Now() + 1, kDigits.substr(7) + kDigits + kDigits);
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(ui.weight, "400,123");
  EXPECT_EQ(ui.price, "5000,15");
  EXPECT_EQ(ui.cost, "4000,12");
}

TEST_F(DigitRecord, ZeroWeightIsShownButNotLogged) {
  Open(Model::IcsNt);
  line->ArriveAt(line->Now() + 1, "000000432100451000");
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
      const int purges = line->receivePurges;
      EXPECT_EQ(Tick(), "");
      EXPECT_EQ(line->receivePurges, purges + 2);  // before the reads and after the box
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
  line->ArriveAt(line->Now() + 1, kDigits);
  EXPECT_EQ(Tick(), "Не удается открыть файл " + DeviceSettings.DataFileName);
  EXPECT_EQ(ui.weight, "0,125");
}

}  // namespace
}  // namespace trevalo::test
