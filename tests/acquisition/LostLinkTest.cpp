// A device that goes away under the open port, on the scripted line: the loss is said once,
// the dead handle closed, the ticks idle, commands still report each failed write, and the
// reconnect's open brings everything back. And a polling scale that falls silent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleRecords.h"
#include "acquisition/PollingTimer.h"
#include "acquisition/SilenceWatch.h"
#include "core/Errors.h"
#include "core/Models.h"
#include "protocols/Commands.h"
#include "protocols/letter/LetterFixture.h"
#include "serial/LinkState.h"

namespace trevalo::test {
namespace {

const std::string kRead = "Ошибка чтения из порта COM3";
const std::string kWrite = "Ошибка записи в порт COM3";

// Win32 error codes.
constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kErrorBadCommand = 22;
constexpr std::uint32_t kErrorGenFailure = 31;
constexpr std::uint32_t kErrorInvalidParameter = 87;
constexpr std::uint32_t kErrorOperationAborted = 995;
constexpr std::uint32_t kErrorDeviceNotConnected = 1167;

class LostLink : public LetterFixture {
 protected:
  void SetUp() override {
    LetterFixture::SetUp();
    ui.onDelay = [this](std::uint32_t ms) { line->Advance(ms); };
    // Given back by the fixture's hooks.
    SetSilenceClock([this] { return line->Now(); });
  }

  std::string Tick() {
    return RaisedBy([this] { Timer1Timer(ui); });
  }

  // Every call on the open port fails with this cause from now on.
  void FailWith(const PortError& cause) {
    line->failure = cause;
    line->failRead = line->failWrite = line->failQuery = true;
  }
  void GoAway() { FailWith({PortErrorKind::kHungUp, "Input/output error", "", 5}); }
  // The device is back: the next open takes it.
  void ComeBack() { line->failRead = line->failWrite = line->failQuery = line->failOpen = false; }

  struct Family {
    Model model;
    const char* mode;
  };
};

TEST_F(LostLink, EveryPollingFamilySaysTheLossOnceThenItsTicksIdle) {
  // Digit records, continuous records, report capture (request modes and model 4).
  const Family families[] = {{Model::IcsNt, kModeRequest},      {Model::IcsAw, kModeRequest},
                             {Model::Wildcat, kModeContinuous}, {Model::Kingbird, kModeContinuous},
                             {Model::Wildcat, kModeRequest},    {Model::Kingbird, kModeRequest},
                             {Model::TigerE, kModeRequest}};
  for (const Family& family : families) {
    SCOPED_TRACE(std::to_string(IndexOf(family.model)) + " " + family.mode);
    ComeBack();
    ui.messages.clear();
    ui.timerOnAtMessage.clear();
    Open(family.model, family.mode);
    ui.timerEnabled = true;
    ASSERT_EQ(CurrentLinkStatus().condition, LinkCondition::kConnected);

    line->Arrive(std::string(40, '0'));
    GoAway();
    std::vector<std::string> raised;
    for (int i = 0; i < 20; ++i) {
      const std::string error = Tick();
      if (!error.empty()) raised.push_back(error);
      line->Advance(100);
    }
    // Said once, as the step's own read message: shown by the tick, or raised by the capture.
    EXPECT_EQ(ui.messages.size() + raised.size(), 1u);
    for (const std::string& text : ui.messages) EXPECT_EQ(text, kRead);
    for (const std::string& text : raised) EXPECT_EQ(text, kRead);
    EXPECT_EQ(ui.timerOnAtMessage, std::vector<bool>(ui.messages.size(), false));
    EXPECT_TRUE(ui.timerEnabled) << "Timer1 stays as the model's open set it";
    EXPECT_FALSE(line->open) << "the dead handle is closed";
    EXPECT_EQ(CurrentLinkStatus().condition, LinkCondition::kLost);
    EXPECT_EQ(CurrentLinkStatus().cause.kind, PortErrorKind::kHungUp);
  }
}

TEST_F(LostLink, Win32CodesOfAVanishedDeviceLoseTheLinkOthersReportEachTick) {
  for (const std::uint32_t code : {kErrorBadCommand, kErrorDeviceNotConnected,
                                   kErrorOperationAborted, kErrorGenFailure, kErrorAccessDenied}) {
    SCOPED_TRACE(code);
    ComeBack();
    ui.messages.clear();
    Open(Model::IcsNt);
    FailWith({KindOfWin32Error(code, PortCall::kIo), "system text", "//./COM3", code});
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(ui.messages, std::vector<std::string>{kRead});
    EXPECT_TRUE(LinkLost());
  }
  // A read that fails for another reason is no loss: reported at every tick, as before.
  ComeBack();
  ui.messages.clear();
  Open(Model::IcsNt);
  FailWith({KindOfWin32Error(kErrorInvalidParameter, PortCall::kIo), "system text", "", 87});
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(ui.messages, std::vector<std::string>(3, kRead));
  EXPECT_FALSE(LinkLost());
  EXPECT_TRUE(line->open);
}

TEST_F(LostLink, EachClickWhileLostGetsItsOwnWriteError) {
  Open(Model::IcsNt);
  GoAway();
  Tick();
  ASSERT_TRUE(LinkLost());
  for (int click = 0; click < 3; ++click) {
    try {
      Button3Command(ui);
      ADD_FAILURE() << "the tare's write went out";
    } catch (const EPortError& error) {
      EXPECT_EQ(error.what(), kWrite);
      // The box can say why: the loss's own cause.
      EXPECT_EQ(error.Cause().kind, PortErrorKind::kHungUp);
    }
  }
  EXPECT_EQ(ui.messages, std::vector<std::string>{kRead}) << "the ticks stay quiet";
}

TEST_F(LostLink, ACommandThatFindsTheDeviceGoneLosesTheLink) {
  Open(Model::Tiger15);
  GoAway();
  EXPECT_THROW(Button3Command(ui), EPortError);
  EXPECT_TRUE(LinkLost());
  EXPECT_FALSE(line->open);
  // Model 1's request: the line query after the wait finds the device gone.
  ComeBack();
  Open(Model::Wildcat, kModeRequest);
  ui.onDelay = [this](std::uint32_t ms) {
    line->Advance(ms);
    GoAway();
    line->failWrite = false;
  };
  try {
    Button4Command(ui);
    ADD_FAILURE() << "no error";
  } catch (const EPortError& error) {
    EXPECT_EQ(error.what(), kRead);
    EXPECT_EQ(error.Step(), PortStep::kLineQuery);
    EXPECT_EQ(error.Cause().kind, PortErrorKind::kHungUp);
    EXPECT_TRUE(error.LineLost());
  }
  EXPECT_TRUE(LinkLost());
}

TEST_F(LostLink, TheReconnectOpensTheSamePortAgainAndPollingGoesOn) {
  Open(Model::IcsNt);
  ui.timerEnabled = true;
  GoAway();
  Tick();
  ASSERT_TRUE(LinkLost());

  // While the device is away the retry fails quietly and says why.
  line->failOpen = true;
  line->failure = {PortErrorKind::kNotFound, "No such file or directory", "/dev/ttyUSB0", 2};
  ui.messages.clear();
  EXPECT_FALSE(ReopenPort(ui));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(CurrentLinkStatus().cause.kind, PortErrorKind::kNotFound);
  EXPECT_EQ(CurrentLinkStatus().device, "/dev/ttyUSB0");

  ComeBack();
  line->calls.clear();
  line->Arrive("stale bytes");
  ASSERT_TRUE(ReopenPort(ui));
  EXPECT_EQ(CurrentLinkStatus().condition, LinkCondition::kConnected);
  EXPECT_EQ(line->openedPath, "//./COM3");
  EXPECT_EQ(line->Pending(), "") << "both queues purged";
  EXPECT_EQ(line->config.baudRate, 4800u);
  EXPECT_EQ(line->timeouts.ReadTotalTimeoutConstant, 100u);
  EXPECT_TRUE(ui.timerEnabled);

  // Nothing is known of the line before the open: the record follows a silence seen after it.
  line->ArriveAt(line->Now() + 60, kDigits);
  EXPECT_EQ(Tick(), "");
  line->Advance(100);
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(ui.weight, "0,125");
}

TEST_F(LostLink, APollingScaleSilentForThreeSecondsIsSaidAndBackWithoutABox) {
  Open(Model::IcsAw);
  // The moment the tick that took the record ended.
  auto tickWithRecord = [this] {
    line->ArriveAt(line->Now() + 1, kDigits);
    Tick();
    const std::uint64_t taken = line->Now();
    line->Advance(100);
    return taken;
  };
  tickWithRecord();
  const std::uint64_t lastReading = tickWithRecord();
  std::uint64_t silentAt = 0;
  while (line->Now() < lastReading + 10000 && silentAt == 0) {
    Tick();  // nothing comes: each tick ends on its read time-out
    line->Advance(100);
    if (CurrentLinkStatus().condition == LinkCondition::kSilent) silentAt = line->Now();
  }
  ASSERT_NE(silentAt, 0u);
  EXPECT_GE(silentAt - lastReading, kSilenceLimitMs);
  EXPECT_LE(silentAt - lastReading, kSilenceLimitMs + 500);
  tickWithRecord();
  Tick();
  EXPECT_EQ(CurrentLinkStatus().condition, LinkCondition::kConnected);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LostLink, ADigitScaleWhoseBytesMakeNoRecordIsNotCalledSilent) {
  // Records back to back: bytes all the time, no reading. The state line says so, not that the
  // scale is silent; once the line goes quiet too, it is.
  Open(Model::IcsNt);
  std::uint64_t at = line->Now() + 50;
  for (int i = 0; i < 100; ++i, at += 41) line->ArrivePaced(at, kDigits, 2);
  std::uint64_t unframedAt = 0;
  while (line->Now() < at && unframedAt == 0) {
    Tick();
    line->Advance(
        std::max<std::uint64_t>(1, 100 - std::min<std::uint64_t>(100, line->Now() % 100)));
    if (CurrentLinkStatus().condition == LinkCondition::kUnframed) unframedAt = line->Now();
  }
  ASSERT_NE(unframedAt, 0u);
  EXPECT_GE(unframedAt, kSilenceLimitMs);
  EXPECT_EQ(ReadingsTaken, 0u);
  line->Advance(at + 100 - std::min(at + 100, line->Now()));
  while (CurrentLinkStatus().condition == LinkCondition::kUnframed && line->Now() < at + 10000) {
    Tick();
    line->Advance(100);
  }
  EXPECT_EQ(CurrentLinkStatus().condition, LinkCondition::kSilent);
  EXPECT_GE(line->Now(), at + kSilenceLimitMs);
}

TEST_F(LostLink, AContinuousScaleWhoseBytesMakeNoRecordIsNotCalledSilent) {
  // Bytes all the time, no reading: the state line says the bytes make no record; once the line
  // goes quiet too, that the scale is silent.
  struct Source {
    Model model;
    bool checked;
    std::string bytes;  // what comes every tick
  };
  const Source sources[] = {
      {Model::Wildcat, true, kRecord + "X"},           // each record fails its check character
      {Model::Kingbird, false, std::string(30, 'A')},  // noise with no start byte
  };
  for (const Source& source : sources) {
    SCOPED_TRACE(IndexOf(source.model));
    Open(source.model, kModeContinuous);
    DeviceSettings.SettingsChkSum = source.checked;
    for (int i = 0; i < 40; ++i) {
      line->Arrive(source.bytes);
      Tick();
      line->Advance(100);
    }
    EXPECT_EQ(CurrentLinkStatus().condition, LinkCondition::kNoRecords);
    EXPECT_EQ(ReadingsTaken, 0u);
    // The last bytes were taken by the tick just before.
    const std::uint64_t lastBytesAt = line->Now() - 100;
    while (CurrentLinkStatus().condition == LinkCondition::kNoRecords &&
           line->Now() < lastBytesAt + 10000) {
      Tick();
      line->Advance(100);
    }
    EXPECT_EQ(CurrentLinkStatus().condition, LinkCondition::kSilent);
    EXPECT_GE(line->Now(), lastBytesAt + kSilenceLimitMs);
    ClosePort();
  }
}

TEST_F(LostLink, OnlyPollingModelsFallSilent) {
  // Model 1 in continuous mode with no bytes at all.
  Open(Model::Wildcat, kModeContinuous);
  for (int i = 0; i < 40; ++i) {
    Tick();
    line->Advance(100);
  }
  EXPECT_EQ(CurrentLinkStatus().condition, LinkCondition::kSilent);
  // The request models keep their own no-answer rules.
  for (const Family& family :
       {Family{Model::Tiger15, kModeRequest}, Family{Model::Wildcat, kModeRequest},
        Family{Model::Kingbird, kModeRequest}, Family{Model::TigerE, kModeRequest}}) {
    SCOPED_TRACE(IndexOf(family.model));
    Open(family.model, family.mode);
    for (int i = 0; i < 40; ++i) {
      Tick();
      line->Advance(100);
    }
    EXPECT_EQ(CurrentLinkStatus().condition, LinkCondition::kConnected);
  }
}

}  // namespace
}  // namespace trevalo::test
