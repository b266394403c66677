#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include <cstdio>
#include <string>
#include <vector>

#include "LetterFixture.h"
#include "core/Errors.h"

namespace trevalo::test {
namespace {

std::string ReportString() {
  return std::string(ReportText, strnlen(ReportText, kReportTextSize));
}

TEST(LetterWaits, FollowTheBaudRate) {
  struct Row {
    std::uint32_t baud, settle, reply;
  };
  for (const Row& r : std::vector<Row>{{1200, 500, 800},
                                       {2400, 250, 550},
                                       {4800, 125, 425},
                                       {9600, 63, 363},
                                       {0, 63, 363},
                                       {19200, 63, 363}}) {
    EXPECT_EQ(SettleDelay(r.baud), r.settle) << r.baud;
    EXPECT_EQ(ReplyWait(r.baud), r.reply) << r.baud;
  }
}

// ---------------------------------------------------------------------------------------------
// Commands.

using LetterCommand = LetterFixture;

TEST_F(LetterCommand, TareClearZeroWriteOneLetterAndLeaveTheQueue) {
  Open(Model::Wildcat);
  line->Arrive("waiting");
  for (char letter : {'T', 'C', 'Z'}) SendLetterCommand(letter);
  EXPECT_EQ(line->written, "TCZ");
  EXPECT_EQ(line->Pending(), "waiting");
  EXPECT_TRUE(ui.delays.empty());
}

TEST_F(LetterCommand, FailedWriteRaisesWithThePortNumber) {
  Open(Model::Wildcat);
  line->failWrite = true;
  try {
    SendLetterCommand('T');
    FAIL() << "no error raised";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "Ошибка записи в порт COM3");
  }
}

TEST_F(LetterCommand, Model4RequestDropsTheQueueSendsPAndReturns) {
  Open(Model::TigerE);
  line->Arrive("old report");
  std::string pendingAtWrite = "<no write>";
  line->onWrite = [&](FakeLine& l, const std::string&) { pendingAtWrite = l.Pending(); };
  RequestReportPolled();
  EXPECT_EQ(line->written, "P");
  EXPECT_EQ(pendingAtWrite, "");
  EXPECT_TRUE(ui.delays.empty());
  EXPECT_EQ(ui.memo, "previous");
}

// ---------------------------------------------------------------------------------------------
// Model 1's information request.

std::uint32_t Sum(const std::vector<std::uint32_t>& values) {
  return std::accumulate(values.begin(), values.end(), 0u);
}

class Model1Request : public LetterFixture {
 protected:
  void SetUp() override {
    LetterFixture::SetUp();
    DeviceSettings.DataNeedSaveReq = true;
    Open(Model::Wildcat);
    ui.onDelay = [this](std::uint32_t ms) { line->Advance(ms); };
  }
  // The scale answers 'P' after a short while.
  void AnswerWith(const std::string& report) {
    line->onWrite = [report](FakeLine& l, const std::string& w) {
      if (w == "P") l.ArriveAt(l.Now() + 40, report);
    };
  }
  std::string Raised() {
    try {
      RequestReportAndWait(ui);
    } catch (const EInOutError& e) {
      return e.what();
    }
    return "";
  }
  static constexpr const char* kNoAnswer =
      "Нет ответа. Проверьте правильность подключения весов и настроек последовательного порта.";
};

TEST_F(Model1Request, ShowsStampsAndLogsTheReply) {
  line->Arrive("stale");
  NoAnswerCount = 7;
  AnswerWith("GROSS 12.34 kg\r\n");
  EXPECT_EQ(Raised(), "");
  EXPECT_EQ(line->written, "P");
  ASSERT_FALSE(ui.delays.empty());
  EXPECT_EQ(ui.delays.front(), 363u);
  // Past the fixed wait, only until the line has been quiet for the longest silence inside a
  // message (about 45 ms here), in steps.
  EXPECT_LE(Sum(ui.delays), 363u + 60u);
  EXPECT_TRUE(ui.timerSwitches.empty());  // commands leave Timer1 alone
  EXPECT_EQ(ui.memo, "GROSS 12.34 kg\r\n");
  EXPECT_EQ(ReportString(), "GROSS 12.34 kg\r\n");
  EXPECT_EQ(ui.readingTime, kStamp);
  EXPECT_EQ(LogFile(), Block("GROSS 12.34 kg\r\n"));
  EXPECT_EQ(NoAnswerCount, 0);
}

TEST_F(Model1Request, WaitsByTheBaudRate) {
  ClosePort();
  DeviceSettings.SerialBaudRate = kCbr1200;
  Open(Model::Wildcat);
  AnswerWith("x");
  RequestReportAndWait(ui);
  ASSERT_FALSE(ui.delays.empty());
  EXPECT_EQ(ui.delays.front(), 800u);
}

TEST_F(Model1Request, ZeroByteEndsTheShownAndLoggedText) {
  AnswerWith(std::string("AB\0CD", 5));
  RequestReportAndWait(ui);
  EXPECT_EQ(ui.memo, "AB");
  EXPECT_EQ(LogFile(), Block("AB"));
}

TEST_F(Model1Request, LineErrorsRaiseInOrderAndLeaveTheCount) {
  struct Row {
    std::uint32_t flags;
    std::string message;
  };
  const std::string frame =
      "Ошибка фрейма. Проверьте правильность настройки последовательного порта";
  const std::string ioe =
      "Ошибка ввода/вывода. Проверьте правильность настройки последовательного порта";
  const std::string parity =
      "Ошибка контроля четности. Проверьте правильность настройки последовательного порта";
  const std::vector<Row> rows = {{CE_FRAME, frame},
                                 {CE_FRAME | CE_IOE | CE_RXPARITY, frame},
                                 {CE_FRAME | CE_RXPARITY, frame},
                                 {CE_IOE, ioe},
                                 {CE_IOE | CE_RXPARITY, ioe},
                                 {CE_RXPARITY, parity}};
  AnswerWith("report");
  for (const Row& r : rows) {
    NoAnswerCount = 5;
    line->FlagErrors(r.flags);
    EXPECT_EQ(Raised(), r.message) << r.flags;
    EXPECT_EQ(NoAnswerCount, 5) << r.flags;
    EXPECT_EQ(ui.memo, "previous");
  }
  // Flags the request does not look at.
  line->FlagErrors(CE_OVERRUN | CE_BREAK | CE_RXOVER);
  EXPECT_EQ(Raised(), "");
  EXPECT_EQ(ui.memo, "report");
}

TEST_F(Model1Request, TenthUnansweredRequestRaisesOnceAndAnAnswerResets) {
  for (int i = 1; i <= 9; ++i) {
    EXPECT_EQ(Raised(), "") << i;
    EXPECT_EQ(NoAnswerCount, i);
  }
  EXPECT_EQ(Raised(), kNoAnswer);
  EXPECT_EQ(NoAnswerCount, 0);
  EXPECT_EQ(Raised(), "");
  EXPECT_EQ(NoAnswerCount, 1);

  for (int i = 0; i < 7; ++i) Raised();
  AnswerWith("ok");
  EXPECT_EQ(Raised(), "");
  EXPECT_EQ(NoAnswerCount, 0);
  EXPECT_EQ(ui.memo, "ok");
  EXPECT_EQ(ui.messages.size(), 0u);
}

TEST_F(Model1Request, AnAnswerOutsideRequestModeCountsAsNone) {
  ClosePort();
  Open(Model::Wildcat, kModeContinuous);
  AnswerWith("report");
  NoAnswerCount = 9;
  EXPECT_EQ(Raised(), kNoAnswer);
  EXPECT_EQ(ui.memo, "previous");
  EXPECT_EQ(LogFile(), "<none>");
}

TEST_F(Model1Request, FailedReadRaises) {
  line->onWrite = [](FakeLine& l, const std::string&) {
    l.Arrive("partial");
    l.failRead = true;
  };
  try {
    RequestReportAndWait(ui);
    ADD_FAILURE() << "no error raised";
  } catch (const EPortError& e) {
    EXPECT_STREQ(e.what(), "Ошибка чтения из порта COM3");
    EXPECT_EQ(e.Step(), PortStep::kRead);
    EXPECT_EQ(e.Cause().systemText, line->failure.systemText);
  }
  EXPECT_EQ(ui.memo, "previous");
}

TEST_F(Model1Request, ReplyLargerThanTheBuffersLeavesTheRestQueued) {
  std::string report;
  for (int i = 0; i < 1500; ++i) report += static_cast<char>('A' + i % 26);
  AnswerWith(report);
  RequestReportAndWait(ui);
  EXPECT_EQ(ui.memo, report.substr(0, 1001));
  EXPECT_EQ(ReportString().size(), 1001u);
  EXPECT_EQ(line->Pending(), report.substr(1001));
  EXPECT_EQ(LogFile(), Block(report.substr(0, 1001)));
}

TEST_F(Model1Request, ReplyTheTickTookInsideTheWaitIsTheAnswer) {
  // Timer1 runs during the wait: a tick 100 ms in finds the reply, captures, shows and logs it,
  // and the request then finds nothing left to read.
  ui.onDelay = [this](std::uint32_t ms) {
    if (ms < 100) {  // the capture's own settle wait
      line->Advance(ms);
      return;
    }
    line->Advance(100);
    QueryLineStatus();
    ASSERT_GT(BytesWaiting, 0u);
    CaptureReport(Model::Wildcat, ui);
    line->Advance(ms - 100);
  };
  AnswerWith("GROSS 1.000 kg\r\n");
  NoAnswerCount = 5;
  for (int click = 0; click < 10; ++click) EXPECT_EQ(Raised(), "") << click;
  EXPECT_EQ(NoAnswerCount, 0);
  EXPECT_EQ(ui.memo, "GROSS 1.000 kg\r\n");
  std::string tenBlocks;
  for (int i = 0; i < 10; ++i) tenBlocks += Block("GROSS 1.000 kg\r\n");
  EXPECT_EQ(LogFile(), tenBlocks);

  // A capture that came inside the wait of an earlier request does not answer a later one.
  ui.onDelay = [this](std::uint32_t ms) { line->Advance(ms); };
  line->onWrite = nullptr;
  EXPECT_EQ(Raised(), "");
  EXPECT_EQ(NoAnswerCount, 1);
}

TEST_F(Model1Request, PortClosedDuringTheWaitCountsAsNoAnswer) {
  ui.onDelay = [](std::uint32_t) { ClosePort(); };
  AnswerWith("report");
  BytesWaiting = 40;  // left by an earlier query
  EXPECT_EQ(Raised(), "");
  EXPECT_EQ(NoAnswerCount, 1);
  EXPECT_EQ(ui.memo, "previous");
}

// ---------------------------------------------------------------------------------------------
// Report capture.

class Capture : public LetterFixture {
 protected:
  void SetUp() override {
    LetterFixture::SetUp();
    DeviceSettings.DataNeedSaveReq = true;
    ui.onDelay = [this](std::uint32_t ms) {
      timerOnInWait.push_back(ui.timerEnabled);
      line->Advance(ms);
    };
  }
  // As the tick hands over: Timer1 on, something waiting.
  void Tick(Model model) {
    ui.timerEnabled = true;
    QueryLineStatus();
    CaptureReport(model, ui);
  }
  std::vector<bool> timerOnInWait;
};

TEST_F(Capture, CopyRulesOfTheThreeModels) {
  struct Row {
    const char* name;
    Model model;
    std::string bytes;
    std::string shown;
    bool stamped;
  };
  const std::vector<Row> rows = {
      {"model 1 keeps everything", Model::Wildcat,
       "\x02"
       "AB\r\n",
       "\x02"
       "AB\r\n",
       true},
      {"model 1 stops at a zero byte", Model::Wildcat, std::string("AB\0CD", 5), "AB", true},
      {"model 2 drops the leading STX", Model::Kingbird,
       "\x02"
       "AB\r\nC",
       "AB\r\nC", true},
      {"model 2 LF turns B into CR", Model::Kingbird,
       "\x02"
       "AB\n",
       "A\r\n", true},
      {"model 2 inner STX is a space", Model::Kingbird,
       "A\x02"
       "B",
       "A B", true},
      {"model 2 LF at the start", Model::Kingbird, "\nAB", "\nAB", true},
      {"model 2 LF first after the STX", Model::Kingbird, "\x02\nA", "\nA", true},
      {"model 2 LF after an inner STX", Model::Kingbird, "\x02\x02\nX", "\r\nX", true},
      {"model 2 only STX", Model::Kingbird, "\x02", "", true},
      {"model 2 LF LF", Model::Kingbird, "A\n\n", "\r\r\n", true},
      {"model 4 drops the STX", Model::TigerE, "\x02Report\r\n", "Report\r\n", true},
      {"model 4 copies inner bytes", Model::TigerE,
       "\x02"
       "A\x02\n",
       "A\x02\n", true},
      {"model 4 single STX", Model::TigerE, "\x02", "", true},
      {"model 4 without STX", Model::TigerE, "Report\r\n", "", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ClosePort();
    Open(r.model);
    std::remove(DeviceSettings.DataFileName.c_str());
    ui.memo = "previous";
    ui.readingTime = "earlier";
    line->Arrive(r.bytes);
    Tick(r.model);
    EXPECT_EQ(ui.memo, r.shown);
    EXPECT_EQ(ReportString(), r.shown);
    EXPECT_EQ(ui.readingTime, r.stamped ? kStamp : "earlier");
    EXPECT_EQ(LogFile(), r.stamped ? Block(r.shown) : "<none>");
    EXPECT_EQ(line->Pending(), "");
  }
}

TEST_F(Capture, WaitsWithTheTimerOffAndRaisesWithItOn) {
  ClosePort();
  DeviceSettings.SerialBaudRate = kCbr2400;
  Open(Model::TigerE);
  line->Arrive(
      "\x02"
      "first");
  Tick(Model::TigerE);
  ASSERT_FALSE(ui.delays.empty());
  EXPECT_EQ(ui.delays.front(), 250u);
  EXPECT_EQ(std::count(timerOnInWait.begin(), timerOnInWait.end(), true), 0);
  EXPECT_EQ(ui.timerSwitches, (std::vector<bool>{false, true}));

  line->Arrive(
      "\x02"
      "second");
  line->failRead = true;
  try {
    Tick(Model::TigerE);
    FAIL() << "no error raised";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "Ошибка чтения из порта COM3");
    EXPECT_TRUE(ui.timerEnabled);
  }
  EXPECT_EQ(ui.memo, "first");
}

TEST_F(Capture, ReadsWhatArrivedDuringTheWait) {
  Open(Model::Wildcat);
  line->Arrive("head ");
  line->ArriveAt(line->Now() + 30, "tail");
  Tick(Model::Wildcat);
  ASSERT_FALSE(ui.delays.empty());
  EXPECT_EQ(ui.delays.front(), 63u);
  EXPECT_EQ(ui.memo, "head tail");
}

// A USB adapter hands a report over every 16 ms; a report longer than the fixed wait is still
// taken whole, as one text and one block of the log, and the wait ends soon after it.
TEST_F(Capture, AReportStillComingInBurstsWhenTheWaitEndsIsTakenWhole) {
  Open(Model::TigerE);  // 9600 baud: a wait of 63 ms
  std::string report = "\x02";
  for (const char* text : {"GROSS       1.234 kg\r\n", "TARE        0.000 kg\r\n",
                           "NET         1.234 kg\r\n", "UNSTABLE\r\n"}) {
    report += text;
  }
  std::uint64_t last = 0;
  for (std::size_t at = 0; at < report.size(); at += 16) {
    last = line->Now() + at;  // 16 bytes take about 16 ms on the wire
    line->ArriveAt(last, report.substr(at, 16));
  }
  ASSERT_GT(last - line->Now(), 63u);
  const std::uint64_t start = line->Now();
  Tick(Model::TigerE);
  EXPECT_EQ(ui.memo, report.substr(1));
  EXPECT_EQ(LogFile(), Block(report.substr(1)));
  EXPECT_EQ(line->Pending(), "");
  EXPECT_LE(line->Now() - start, last - start + 45 + 2 * 11);  // the quiet, and a step either side
  EXPECT_EQ(std::count(timerOnInWait.begin(), timerOnInWait.end(), true), 0);
}

// A line that never stops (a byte every 10 ms) holds the capture at most twice its wait more.
TEST_F(Capture, ALineThatKeepsTricklingEndsTheWaitAtItsBound) {
  Open(Model::Wildcat);  // 9600 baud: a wait of 63 ms
  for (int ms = 0; ms < 1000; ms += 10) line->ArriveAt(line->Now() + ms, "x");
  const std::uint64_t start = line->Now();
  Tick(Model::Wildcat);
  EXPECT_GE(line->Now() - start, 63u);
  EXPECT_LE(line->Now() - start, 63u + 2 * 63u + 11u);
  EXPECT_EQ(ui.memo, std::string((line->Now() - start) / 10 + 1, 'x'));
}

TEST_F(Capture, ReportLargerThanTheBuffersIsTakenInTwoCaptures) {
  Open(Model::Wildcat);
  std::string report;
  for (int i = 0; i < 1500; ++i) report += static_cast<char>('a' + i % 26);
  line->Arrive(report);
  Tick(Model::Wildcat);
  EXPECT_EQ(ui.memo, report.substr(0, 1001));
  EXPECT_EQ(line->Pending(), report.substr(1001));
  Tick(Model::Wildcat);
  EXPECT_EQ(ui.memo, report.substr(1001));
  EXPECT_EQ(LogFile(), Block(report.substr(0, 1001)) + Block(report.substr(1001)));
}

TEST_F(Capture, BytesTakenDuringTheWaitLeaveTheShownReport) {
  Open(Model::Wildcat);
  line->Arrive("bytes");
  ui.onDelay = [this](std::uint32_t) { PurgeInput(); };
  Tick(Model::Wildcat);
  EXPECT_EQ(ui.memo, "previous");
  EXPECT_EQ(ui.readingTime, "earlier");
  EXPECT_EQ(LogFile(), "<none>");
}

TEST_F(Capture, LogFailureIsRaised) {
  Open(Model::Kingbird);
  WriteFileBytes(dir.File("plain"), "x");
  DeviceSettings.DataFileName = dir.File("plain/results.txt");
  line->Arrive("report");
  try {
    Tick(Model::Kingbird);
    FAIL() << "no error raised";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "Не удается открыть файл " + DeviceSettings.DataFileName);
  }
  EXPECT_EQ(ui.memo, "report");
}

TEST_F(Capture, NothingLoggedWithSavingOff) {
  DeviceSettings.DataNeedSaveReq = false;
  Open(Model::TigerE);
  line->Arrive("\x02report");
  Tick(Model::TigerE);
  EXPECT_EQ(ui.memo, "report");
  EXPECT_EQ(LogFile(), "<none>");
}

}  // namespace
}  // namespace trevalo::test
