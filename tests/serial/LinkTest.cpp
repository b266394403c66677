/*
 * Tests the link layer on the fake serial backend. OpenPort derives the line settings and read
 * timeouts from ModelIndex and the DeviceSettings tokens, writes forced values back, switches the
 * UI timer and opens //./COMn. WritePort, ReadPort, PurgeInput and QueryLineStatus move bytes
 * through the shared TxBuffer and RxBuffer and set LineErrors and BytesWaiting. Failures raise or
 * record an EPortError carrying the step, the user's message and the backend's cause, and some
 * leave the link lost. The fixture resets settings and link around each test and installs a
 * FakeLine whose flags script failures and whose clock drives read timing.
 */
#include "serial/Link.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/Errors.h"
#include "serial/LinkState.h"
#include "serial/fake/FakeSerialPort.h"
#include "settings/DeviceSettings.h"
#include "support/FakeUi.h"

namespace trevalo {
namespace {

class LinkTest : public ::testing::Test {
 protected:
  // The link is reset before the fake is installed and again before it is uninstalled, so every
  // test opens on a link that is empty while its backend is still in place.
  void SetUp() override {
    ResetDeviceSettings();
    ResetLink();
    line = InstallFakeSerial();
  }
  void TearDown() override {
    ResetLink();
    UninstallFakeSerial();
    ResetDeviceSettings();
  }
  // The port number is fixed at 7, so every open in these tests targets //./COM7 and every message
  // names COM7.
  void Settings(std::int32_t model, const char* baud, std::int32_t bits, const char* parity,
                const char* stops) {
    ModelIndex = model;
    DeviceSettings.SerialNum = 7;
    DeviceSettings.SerialBaudRate = baud;
    DeviceSettings.SerialByteSize = bits;
    DeviceSettings.SerialParity = parity;
    DeviceSettings.SerialStopBits = stops;
  }

  std::shared_ptr<FakeLine> line;
  test::FakeUi ui;
};

// What the line gets, and what the settings hold afterwards, by model: each model is opened
// with settings that differ from every forced value.
struct LineCase {
  std::int32_t model;
  // Holds the baud, data bits, a parity code and a stop-bit code. The token cases show EVENPARITY
  // as 2, ODDPARITY 1, NOPARITY 0, ONESTOPBIT 0 and TWOSTOPBITS 2.
  LineConfig config;
  const char* baud;
  std::int32_t bits;
  const char* parity;
  const char* stops;
  // This is the timer state OpenPort must leave. The test starts the timer in the opposite state,
  // so each model has to switch it exactly once.
  bool timer;
};

class LineByModel : public LinkTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineByModel, AppliesTheModelsLineAndWritesForcedValuesBack) {
  const LineCase& c = GetParam();
  // These stored values are 1200 baud, 7 bits, odd parity and two stop bits. Models 1 and 2 keep
  // them; every other model must overwrite some of them.
  Settings(c.model, "CBR_1200", 7, "ODDPARITY", "TWOSTOPBITS");
  DeviceSettings.SettingsMode = "CONTINUOUS";
  DeviceSettings.DataFileName = "/tmp/x.txt";
  ui.timerEnabled = !c.timer;

  OpenPort(ui);

  EXPECT_EQ(line->config, c.config);
  EXPECT_EQ(PortLineConfig, c.config);
  EXPECT_EQ(DeviceSettings.SerialBaudRate, c.baud);
  EXPECT_EQ(DeviceSettings.SerialByteSize, c.bits);
  EXPECT_EQ(DeviceSettings.SerialParity, c.parity);
  EXPECT_EQ(DeviceSettings.SerialStopBits, c.stops);
  // Nothing but the line fields is rewritten.
  EXPECT_EQ(DeviceSettings.SerialNum, 7);
  EXPECT_EQ(DeviceSettings.SettingsMode, "CONTINUOUS");
  EXPECT_EQ(DeviceSettings.DataFileName, "/tmp/x.txt");
  EXPECT_EQ(ui.timerSwitches, std::vector<bool>{c.timer});
  EXPECT_EQ(ui.timerEnabled, c.timer);
  // The open sequence is fixed: open the path, set the line, set the timeouts, purge both
  // directions, then size the buffers.
  EXPECT_EQ(line->calls,
            (std::vector<std::string>{"Open //./COM7", "SetCommState", "SetCommTimeouts",
                                      "Purge rx tx", "SetupComm 320 320"}));
}

// Models 0, 3 and 5 force 4800 with 8 bits, even parity and one stop bit. Model 4 keeps the stored
// baud but forces 8 bits, no parity and one stop bit. Models 1 and 2 take the stored line as it
// is. Only model 0 turns the timer off.
INSTANTIATE_TEST_SUITE_P(
    Models, LineByModel,
    ::testing::Values(
        LineCase{0, {4800, 8, 2, 0}, "CBR_4800", 8, "EVENPARITY", "ONESTOPBIT", false},
        LineCase{1, {1200, 7, 1, 2}, "CBR_1200", 7, "ODDPARITY", "TWOSTOPBITS", true},
        LineCase{2, {1200, 7, 1, 2}, "CBR_1200", 7, "ODDPARITY", "TWOSTOPBITS", true},
        LineCase{3, {4800, 8, 2, 0}, "CBR_4800", 8, "EVENPARITY", "ONESTOPBIT", true},
        LineCase{4, {1200, 8, 0, 0}, "CBR_1200", 8, "NOPARITY", "ONESTOPBIT", true},
        LineCase{5, {4800, 8, 2, 0}, "CBR_4800", 8, "EVENPARITY", "ONESTOPBIT", true}));

// The tokens of the free-line models: exact and case-sensitive, anything else the default.
TEST_F(LinkTest, TokensMatchExactlyAndUnknownOnesGiveTheDefaults) {
  struct Tokens {
    const char* baud;
    const char* parity;
    const char* stops;
    LineConfig config;
  };
  // Rows whose tokens are all unknown, mis-cased or padded with whitespace open at 9600 with no
  // parity and one stop bit. The 8 data bits come from SerialByteSize.
  const Tokens cases[] = {
      {"CBR_2400", "EVENPARITY", "ONESTOPBIT", {2400, 8, 2, 0}},
      {"CBR_4800", "NOPARITY", "TWOSTOPBITS", {4800, 8, 0, 2}},
      {"CBR_9600", "ODDPARITY", "ONESTOPBIT", {9600, 8, 1, 0}},
      {"cbr_1200", "evenparity", "twostopbits", {9600, 8, 0, 0}},
      {"CBR_19200", "MARKPARITY", "ONE5STOPBITS", {9600, 8, 0, 0}},
      {"", "", "", {9600, 8, 0, 0}},
      {" CBR_1200", "ODDPARITY ", "TWOSTOPBITS\t", {9600, 8, 0, 0}},
  };
  for (const Tokens& t : cases) {
    // Each row opens afresh on a reset link.
    ResetLink();
    Settings(2, t.baud, 8, t.parity, t.stops);
    OpenPort(ui);
    EXPECT_EQ(line->config, t.config) << t.baud << "|" << t.parity << "|" << t.stops;
    // The stored tokens stay as they were.
    EXPECT_EQ(DeviceSettings.SerialBaudRate, t.baud);
    EXPECT_EQ(DeviceSettings.SerialParity, t.parity);
    EXPECT_EQ(DeviceSettings.SerialStopBits, t.stops);
  }
}

struct TimeoutCase {
  std::int32_t model;
  const char* baud;
  PortTimeouts timeouts;
};

class TimeoutsByModelAndRate : public LinkTest,
                               public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(TimeoutsByModelAndRate, FollowTheTable) {
  const TimeoutCase& c = GetParam();
  Settings(c.model, c.baud, 8, "NOPARITY", "ONESTOPBIT");
  OpenPort(ui);
  EXPECT_EQ(line->timeouts, c.timeouts);
  EXPECT_EQ(PortTimeoutRecord, c.timeouts);
}

// By the read test below, the first field is the interval in ms that ends a read. The second and
// third are a per-byte and a fixed part of the total read limit, so 9600 gives 2 x 18 + 100 for 18
// bytes.
constexpr PortTimeouts kModel0{10, 4, 150, 4, 250};
constexpr PortTimeouts kModels35{4, 2, 100, 4, 250};
constexpr PortTimeouts kAt1200{40, 16, 250, 16, 250};
constexpr PortTimeouts kAt2400{20, 8, 200, 8, 250};
constexpr PortTimeouts kAt4800{10, 4, 150, 4, 250};
constexpr PortTimeouts kAt9600{5, 2, 100, 2, 100};
constexpr PortTimeouts kModel4Slow{50, 10, 250, 10, 250};

// Models 0, 3 and 5 ignore the stored token: model 0 gets the 4800 row, and 3 and 5 get a shorter
// row of their own. Models 1 and 2 choose by token, with 115200 and an empty token falling to the
// 9600 row. Model 4 uses a slower row for 1200 and 2400 and treats a token with a trailing space
// as unknown.
INSTANTIATE_TEST_SUITE_P(
    Rows, TimeoutsByModelAndRate,
    ::testing::Values(
        // Models 0, 3 and 5 run at 4800 whatever is stored.
        TimeoutCase{0, "CBR_1200", kModel0}, TimeoutCase{0, "CBR_9600", kModel0},
        TimeoutCase{0, "junk", kModel0}, TimeoutCase{3, "CBR_1200", kModels35},
        TimeoutCase{3, "CBR_9600", kModels35}, TimeoutCase{5, "CBR_2400", kModels35},
        TimeoutCase{5, "junk", kModels35}, TimeoutCase{1, "CBR_1200", kAt1200},
        TimeoutCase{1, "CBR_2400", kAt2400}, TimeoutCase{1, "CBR_4800", kAt4800},
        TimeoutCase{1, "CBR_9600", kAt9600}, TimeoutCase{1, "CBR_115200", kAt9600},
        TimeoutCase{2, "CBR_1200", kAt1200}, TimeoutCase{2, "CBR_2400", kAt2400},
        TimeoutCase{2, "CBR_4800", kAt4800}, TimeoutCase{2, "CBR_9600", kAt9600},
        TimeoutCase{2, "", kAt9600}, TimeoutCase{4, "CBR_1200", kModel4Slow},
        TimeoutCase{4, "CBR_2400", kModel4Slow}, TimeoutCase{4, "CBR_4800", kAt4800},
        TimeoutCase{4, "CBR_9600", kAt9600}, TimeoutCase{4, "CBR_2400 ", kAt9600}));

// Model 4 forces bits, parity and stops, but it writes back no baud it does not recognise. The
// unknown token survives while the line runs at 9600.
TEST_F(LinkTest, Model4KeepsAnUnknownBaudTokenAndRunsAt9600) {
  Settings(4, "CBR_14400", 7, "EVENPARITY", "TWOSTOPBITS");
  OpenPort(ui);
  EXPECT_EQ(line->config, (LineConfig{9600, 8, 0, 0}));
  EXPECT_EQ(DeviceSettings.SerialBaudRate, "CBR_14400");
  EXPECT_EQ(DeviceSettings.SerialByteSize, 8);
  EXPECT_EQ(DeviceSettings.SerialParity, "NOPARITY");
  EXPECT_EQ(DeviceSettings.SerialStopBits, "ONESTOPBIT");
}

TEST_F(LinkTest, OpenFailureRaisesTheMessageAndChangesNothingElse) {
  // A working configuration first: model 1 with the timer on.
  Settings(1, "CBR_2400", 7, "ODDPARITY", "TWOSTOPBITS");
  OpenPort(ui);
  ClosePort();
  const LineConfig config = PortLineConfig;
  const PortTimeouts timeouts = PortTimeoutRecord;
  ui.timerSwitches.clear();

  // Port 7 of model 0 cannot be opened: nothing is forced, nothing switched.
  line->failOpen = true;
  // Model 0 would force 4800 8E1 and turn the timer off. Unchanged settings and an empty timer
  // list therefore show that the failed open stopped before either step.
  ModelIndex = 0;
  line->calls.clear();
  try {
    OpenPort(ui);
    FAIL() << "no error raised";
  } catch (const EInOutError& e) {
    // The message names the port as COM7, not by the //./COM7 path that was opened.
    EXPECT_STREQ(e.what(), "Ошибка инициализации порта COM7");
  }
  EXPECT_EQ(line->calls, std::vector<std::string>{"Open //./COM7"});
  EXPECT_EQ(DeviceSettings.SerialBaudRate, "CBR_2400");
  EXPECT_EQ(DeviceSettings.SerialByteSize, 7);
  EXPECT_EQ(DeviceSettings.SerialParity, "ODDPARITY");
  EXPECT_EQ(DeviceSettings.SerialStopBits, "TWOSTOPBITS");
  EXPECT_EQ(PortLineConfig, config);
  EXPECT_EQ(PortTimeoutRecord, timeouts);
  EXPECT_TRUE(ui.timerSwitches.empty());
  EXPECT_TRUE(ui.timerEnabled);

  // The invalid handle stays: every operation fails with its own message.
  ASSERT_NE(PortHandle, nullptr);
  EXPECT_FALSE(PortHandle->IsOpen());
  TxBuffer[0] = 'T';
  try {
    WritePort(1);
    FAIL() << "no error raised";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "Ошибка записи в порт COM7");
  }
  // Starting at 99 shows that a failed read sets the count to zero rather than leaving it alone.
  std::uint32_t got = 99;
  EXPECT_FALSE(ReadPort(RxBuffer, 18, got));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(ReadErrorMessage(), "Ошибка чтения из порта COM7");
  EXPECT_FALSE(QueryLineStatus());
  ClosePort();  // closing the invalid handle does no harm
}

// Each failing call keeps its own cause, whatever the backend scripts, and raises it with the
// message the user has always seen.
TEST_F(LinkTest, FailingCallsKeepTheirCause) {
  Settings(1, "CBR_9600", 8, "NOPARITY", "ONESTOPBIT");
  // Before any failure, the last error equals a default-constructed PortError.
  EXPECT_EQ(LastPortError(), PortError{});

  line->failOpen = true;
  line->failure = {PortErrorKind::kNoPermission, "Permission denied", "/dev/ttyUSB0", 13};
  try {
    OpenPort(ui);
    FAIL() << "no error raised";
  } catch (const EPortError& e) {
    EXPECT_STREQ(e.what(), "Ошибка инициализации порта COM7");
    // The exception carries the backend's cause unchanged, and LastPortError keeps the same value
    // after the throw.
    EXPECT_EQ(e.Cause(), line->failure);
  }
  EXPECT_EQ(LastPortError(), line->failure);

  line->failOpen = false;
  OpenPort(ui);
  line->failWrite = true;
  line->failure = {PortErrorKind::kHungUp, "device gone", "", 1167};
  try {
    WritePort(1);
    FAIL() << "no error raised";
  } catch (const EPortError& e) {
    EXPECT_STREQ(e.what(), "Ошибка записи в порт COM7");
    // An empty path in the script reads as the path the port was opened with.
    EXPECT_EQ(e.Cause(), (PortError{PortErrorKind::kHungUp, "device gone", "//./COM7", 1167}));
  }

  // The device went away: the link is lost and its handle closed; the reconnect opens it anew.
  EXPECT_FALSE(line->open);
  line->failWrite = false;
  OpenPort(ui);
  std::uint32_t got = 0;
  line->failRead = true;
  line->failure = {PortErrorKind::kOther, "read went wrong", "x", 5};
  EXPECT_FALSE(ReadPort(RxBuffer, 1, got));
  // A read failure returns false instead of throwing, but still records the backend's cause with
  // its own path.
  EXPECT_EQ(LastPortError(), line->failure);

  line->failQuery = true;
  line->failure = {PortErrorKind::kHungUp, "query went wrong", "y", 6};
  EXPECT_FALSE(QueryLineStatus());
  EXPECT_EQ(LastPortError(), line->failure);

  // Without a port at all the cause says so, and a lost device is not claimed.
  ResetLink();
  EXPECT_EQ(LastPortError(), PortError{});
  EXPECT_FALSE(QueryLineStatus());
  EXPECT_EQ(LastPortError().kind, PortErrorKind::kOther);
  try {
    WritePort(1);
    FAIL() << "no error raised";
  } catch (const EPortError& e) {
    EXPECT_EQ(e.Cause().kind, PortErrorKind::kOther);
  }
}

// Every step of the link against the failures that matter: one error type with the step, the
// message the user sees, the cause kept, and the link's state afterwards. Only a device gone
// from under the open port loses the line there; a failed open leaves the link lost whatever
// the cause. A failed read or line query is raised by its caller from LastPortFailure; a query
// raises by itself only the loss it found.
using FailureCase = std::tuple<PortStep, PortErrorKind>;

class FailureByStep : public LinkTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureByStep, RaisesOneErrorWithTheStepTheCauseAndTheLinksState) {
  const auto [step, kind] = GetParam();
  Settings(1, "CBR_9600", 8, "NOPARITY", "ONESTOPBIT");
  const PortError cause{kind, "scripted", "/dev/ttyUSB0", 5};
  line->failure = cause;
  // Every step except open needs an open port first. The assertion checks that this setup recorded
  // no failure.
  if (step != PortStep::kOpen) OpenPort(ui);
  ASSERT_EQ(LastPortFailure(), std::nullopt);

  std::optional<EPortError> raised;
  auto run = [&raised](const std::function<void()>& call) {
    try {
      call();
    } catch (const EPortError& e) {
      raised = e;
    }
  };
  std::uint32_t got = 0;
  switch (step) {
    case PortStep::kOpen:
      line->failOpen = true;
      run([this] { OpenPort(ui); });
      break;
    case PortStep::kWrite:
      line->failWrite = true;
      run([] { WritePort(1); });
      break;
    case PortStep::kRead:
      line->failRead = true;
      EXPECT_FALSE(ReadPort(RxBuffer, 1, got));
      // ReadPort reports only through its return value, so the failure to check is the one
      // recorded in LastPortFailure.
      raised = LastPortFailure();
      break;
    case PortStep::kLineQuery:
      line->failQuery = true;
      run([] { EXPECT_FALSE(QueryLineStatusRaisingLoss()); });
      EXPECT_EQ(raised.has_value(), kind == PortErrorKind::kHungUp);
      if (!raised) raised = LastPortFailure();
      break;
  }
  ASSERT_TRUE(raised.has_value());

  // An open failure loses the link whatever the kind, as with kOpen and kNotFound. Other steps
  // lose it only for kHungUp, so kWrite with kOther stays connected and its handle open.
  const bool lost = step == PortStep::kOpen || kind == PortErrorKind::kHungUp;
  // Read and line-query failures share the read message; only open and write have their own.
  const char* message = step == PortStep::kOpen ? "Ошибка инициализации порта COM7"
                        : step == PortStep::kWrite ? "Ошибка записи в порт COM7"
                                                   : "Ошибка чтения из порта COM7";
  EXPECT_EQ(raised->Step(), step);
  EXPECT_STREQ(raised->what(), message);
  EXPECT_EQ(raised->Cause(), cause);
  EXPECT_EQ(raised->LineLost(), lost);
  EXPECT_EQ(LastPortError(), cause);
  EXPECT_EQ(CurrentLinkStatus().condition, lost ? LinkCondition::kLost : LinkCondition::kConnected);
  EXPECT_EQ(CurrentLinkStatus().cause, lost ? cause : PortError{});
  EXPECT_EQ(line->open, !lost) << "a lost line's handle is closed";

  // The next call on a lost line fails for the loss's cause, though the line itself is quiet.
  line->failOpen = line->failWrite = line->failRead = line->failQuery = false;
  // With every scripted failure cleared, a connected link answers true. A lost one keeps failing
  // with the loss's cause until it is opened again.
  EXPECT_EQ(QueryLineStatus(), !lost);
  if (lost) {
    EXPECT_EQ(LastPortFailure()->Cause(), cause);
    EXPECT_TRUE(LastPortFailure()->LineLost());
  }
}

INSTANTIATE_TEST_SUITE_P(
    OpenWriteReadQuery, FailureByStep,
    ::testing::Combine(
        ::testing::Values(PortStep::kOpen, PortStep::kWrite, PortStep::kRead, PortStep::kLineQuery),
        ::testing::Values(PortErrorKind::kNotFound, PortErrorKind::kHungUp, PortErrorKind::kOther)),
    [](const ::testing::TestParamInfo<FailureCase>& param) {
      // The step and kind names are joined with an underscore, and spaces become underscores,
      // because gtest parameter names may hold only letters, digits and underscores.
      std::string name = std::string(PortStepName(std::get<0>(param.param))) + "_" +
                         PortErrorKindName(std::get<1>(param.param));
      for (char& c : name) {
        if (c == ' ') c = '_';
      }
      return name;
    });

TEST_F(LinkTest, TwoDigitPortsUseTheSamePathAndMessageForm) {
  for (const std::int32_t port : {10, 12, 32}) {
    const std::string number = std::to_string(port);
    DeviceSettings.SerialNum = port;
    line->failOpen = false;
    OpenPort(ui);
    // Ports above 9 use the same //./COM prefix, and the failure message uses the same COM form.
    EXPECT_EQ(line->openedPath, "//./COM" + number);
    ClosePort();
    line->failOpen = true;
    try {
      OpenPort(ui);
      FAIL() << "no error raised";
    } catch (const EInOutError& e) {
      EXPECT_EQ(std::string(e.what()), "Ошибка инициализации порта COM" + number);
    }
  }
}

TEST_F(LinkTest, PortOperationsReachTheLine) {
  Settings(1, "CBR_9600", 8, "NOPARITY", "ONESTOPBIT");
  OpenPort(ui);
  line->Arrive("stale");
  PurgeInput();
  EXPECT_EQ(line->Pending(), "");

  TxBuffer[0] = 0x00;
  TxBuffer[1] = 0x00;
  TxBuffer[2] = 0x03;
  WritePort(3);
  EXPECT_EQ(line->written, std::string("\x00\x00\x03", 3));

  line->Arrive("123");
  line->FlagErrors(CE_FRAME);
  // QueryLineStatus reports the flagged errors and the count of waiting bytes without consuming
  // those bytes, so the read below still gets all three.
  ASSERT_TRUE(QueryLineStatus());
  EXPECT_EQ(LineErrors, CE_FRAME);
  EXPECT_EQ(BytesWaiting, 3u);

  // At 9600 the 5 ms interval ends a short reply, well before 2 x 18 + 100 ms.
  std::uint32_t got = 0;
  EXPECT_TRUE(ReadPort(RxBuffer, 18, got));
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(RxBuffer), 3), "123");
  EXPECT_EQ(line->Now(), 5u);

  // Write failures throw, while read failures only return false.
  line->failWrite = true;
  EXPECT_THROW(WritePort(1), EInOutError);
  line->failRead = true;
  EXPECT_FALSE(ReadPort(RxBuffer, 1, got));
}

TEST_F(LinkTest, ReadsAndWritesStayWithinTheBuffers) {
  Settings(1, "CBR_9600", 8, "NOPARITY", "ONESTOPBIT");
  OpenPort(ui);
  line->Arrive(std::string(1500, 'r'));
  std::uint32_t got = 0;
  // The read returns kBufferSize even though 5000 bytes were requested, so it is capped at the
  // buffer's size rather than at the request.
  EXPECT_TRUE(ReadPort(RxBuffer, 5000, got));
  EXPECT_EQ(got, kBufferSize);

  // Writes are capped the same way: at most kBufferSize bytes of TxBuffer reach the line.
  WritePort(5000);
  EXPECT_EQ(line->written.size(), kBufferSize);
}

}  // namespace
}  // namespace trevalo
