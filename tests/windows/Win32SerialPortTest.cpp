// The Windows serial backend: the device control block and time-out record it hands to the
// system, and the port link over a real pair of COM ports, one end playing the scale.
//
// The pair comes from TREVALO_COM_PAIR ("21,22"): scripts/test-windows maps both ports in
// Wine's registry to the two ends of a pseudo-terminal pair; on Windows, give two ports joined
// by a null-modem cable or a virtual pair. Without it the pair tests skip.
#include "serial/win32/Win32SerialPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/Errors.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"
#include "support/FakeUi.h"
#include "windows/WineDetect.h"

namespace trevalo {
namespace {

using Clock = std::chrono::steady_clock;

long long MillisSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(MakeDcb, CarriesTheLineWithBinaryModeAloneAmongTheFlags) {
  const LineConfig lines[] = {{4800, 8, 2, 0}, {1200, 7, 1, 2}, {9600, 8, 0, 0}, {2400, 7, 2, 2}};
  for (const LineConfig& line : lines) {
    SCOPED_TRACE(line.baudRate);
    const DCB dcb = MakeDcb(line);
    EXPECT_EQ(dcb.DCBlength, sizeof(DCB));
    EXPECT_EQ(dcb.BaudRate, line.baudRate);
    EXPECT_EQ(dcb.ByteSize, line.byteSize);
    EXPECT_EQ(dcb.Parity, line.parity);
    EXPECT_EQ(dcb.StopBits, line.stopBits);
    EXPECT_EQ(dcb.fBinary, 1u);
    EXPECT_EQ(dcb.fParity, 0u);
    EXPECT_EQ(dcb.fOutxCtsFlow, 0u);
    EXPECT_EQ(dcb.fOutxDsrFlow, 0u);
    EXPECT_EQ(dcb.fDtrControl, static_cast<DWORD>(DTR_CONTROL_DISABLE));
    EXPECT_EQ(dcb.fDsrSensitivity, 0u);
    EXPECT_EQ(dcb.fTXContinueOnXoff, 0u);
    EXPECT_EQ(dcb.fOutX, 0u);
    EXPECT_EQ(dcb.fInX, 0u);
    EXPECT_EQ(dcb.fErrorChar, 0u);
    EXPECT_EQ(dcb.fNull, 0u);
    EXPECT_EQ(dcb.fRtsControl, static_cast<DWORD>(RTS_CONTROL_DISABLE));
    EXPECT_EQ(dcb.fAbortOnError, 0u);
    EXPECT_EQ(dcb.XonLim, 0);
    EXPECT_EQ(dcb.XoffLim, 0);
    EXPECT_EQ(dcb.ErrorChar, 0);
    EXPECT_EQ(dcb.EofChar, 0);
    EXPECT_EQ(dcb.EvtChar, 0);
    // The driver refuses a block whose XON and XOFF characters are equal.
    EXPECT_NE(dcb.XonChar, dcb.XoffChar);
  }
}

TEST(MakeCommTimeouts, KeepsEachValueInItsOwnField) {
  const COMMTIMEOUTS record = MakeCommTimeouts({10, 4, 150, 16, 250});
  EXPECT_EQ(record.ReadIntervalTimeout, 10u);
  EXPECT_EQ(record.ReadTotalTimeoutMultiplier, 4u);
  EXPECT_EQ(record.ReadTotalTimeoutConstant, 150u);
  EXPECT_EQ(record.WriteTotalTimeoutMultiplier, 16u);
  EXPECT_EQ(record.WriteTotalTimeoutConstant, 250u);
}

TEST(Win32SerialPort, LinkOpensThroughTheWindowsBackend) {
  EXPECT_NE(dynamic_cast<Win32SerialPort*>(CreatePlatformSerialPort().get()), nullptr);
}

class PortLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDeviceSettings();
    ResetLink();
    SetSerialPortFactory({});
  }
  void TearDown() override {
    ResetLink();
    ResetDeviceSettings();
  }
  test::FakeUi ui;
};

// A port that does not exist: the open error names it, nothing else changes.
TEST_F(PortLinkTest, MissingPortRaisesTheOpenErrorAndLeavesTheTimerAlone) {
  ModelIndex = 3;
  DeviceSettings.SerialNum = 31;
  DeviceSettings.SerialBaudRate = "CBR_1200";
  try {
    OpenPort(ui);
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "Ошибка инициализации порта COM31");
  }
  EXPECT_TRUE(ui.timerSwitches.empty());
  EXPECT_EQ(DeviceSettings.SerialBaudRate, "CBR_1200");
  ASSERT_NE(PortHandle, nullptr);
  EXPECT_FALSE(PortHandle->IsOpen());
  // Every operation on the invalid handle fails and reports its own error.
  std::uint32_t got = 7;
  EXPECT_FALSE(ReadPort(RxBuffer, 1, got));
  EXPECT_EQ(got, 0u);
  EXPECT_THROW(WritePort(3), EInOutError);
  EXPECT_FALSE(QueryLineStatus());
  ClosePort();
}

struct ComPair {
  int a = 0;
  int b = 0;
};

ComPair PairFromEnvironment() {
  const char* text = std::getenv("TREVALO_COM_PAIR");
  ComPair pair;
  if (text == nullptr || std::sscanf(text, "%d,%d", &pair.a, &pair.b) != 2) return {};
  return pair;
}

// The link on COMa, the scale on COMb.
class ComPairTest : public PortLinkTest {
 protected:
  void SetUp() override {
    PortLinkTest::SetUp();
    pair = PairFromEnvironment();
    if (pair.a == 0) GTEST_SKIP() << "TREVALO_COM_PAIR names no pair of joined COM ports";
    ASSERT_TRUE(scale.Open(DevicePathFor(pair.b))) << "COM" << pair.b;
  }
  void TearDown() override {
    scale.Close();
    PortLinkTest::TearDown();
  }

  // Opens the link as the model would, at 4800 baud 8 bits even parity like models 0, 3, 5,
  // and sets the scale's end to the same line.
  void OpenLink(std::int32_t model) {
    ModelIndex = model;
    DeviceSettings.SerialNum = pair.a;
    OpenPort(ui);
    ASSERT_TRUE(PortHandle->IsOpen());
    scale.SetCommState(PortLineConfig);
    scale.SetCommTimeouts({0, 0, 1000, 0, 1000});
  }

  void ScaleSends(const std::string& bytes) {
    std::uint32_t written = 0;
    ASSERT_TRUE(scale.Write(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                            static_cast<std::uint32_t>(bytes.size()), written));
    ASSERT_EQ(written, bytes.size());
  }

  std::string ScaleReceives(std::uint32_t n) {
    std::string bytes(n, '\0');
    std::uint32_t got = 0;
    EXPECT_TRUE(scale.Read(reinterpret_cast<std::uint8_t*>(bytes.data()), n, got));
    bytes.resize(got);
    return bytes;
  }

  // Waits until the link's input queue holds n bytes; the line takes a moment to carry them.
  // The error bits of every query on the way are kept in errorsSeen.
  bool WaitForWaiting(std::uint32_t n) {
    const auto start = Clock::now();
    while (MillisSince(start) < 2000) {
      const bool answered = QueryLineStatus();
      errorsSeen |= LineErrors;
      if (answered && BytesWaiting >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  ComPair pair;
  Win32SerialPort scale;
  std::uint32_t errorsSeen = 0;
};

TEST_F(ComPairTest, CommandBytesReachTheScale) {
  OpenLink(0);
  EXPECT_FALSE(ui.timerEnabled);
  TxBuffer[0] = 0x00;
  TxBuffer[1] = 0x00;
  TxBuffer[2] = 0x03;
  WritePort(3);
  EXPECT_EQ(ScaleReceives(3), std::string("\0\0\x03", 3));
}

TEST_F(ComPairTest, ReadGetsAllItsBytes) {
  OpenLink(0);
  const std::string record = "012345678901234567";
  ScaleSends(record);
  ASSERT_TRUE(WaitForWaiting(18));
  std::uint32_t got = 0;
  const auto start = Clock::now();
  ASSERT_TRUE(ReadPort(RxBuffer, 18, got));
  EXPECT_LT(MillisSince(start), 4 * 18 + 150) << "ended on a time-out, not on the count";
  ASSERT_EQ(got, 18u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(RxBuffer), got), record);
}

// Nothing arrives: the read ends after 4 x 18 + 150 ms for model 0, 2 x 1 + 100 ms for a
// one-byte read of model 3, with no bytes and no failure.
TEST_F(ComPairTest, ReadEndsOnTheTotalTimeOut) {
  struct Case {
    std::int32_t model;
    std::uint32_t n;
    long long totalMs;
  };
  for (const Case c : {Case{0, 18, 222}, Case{3, 1, 102}}) {
    SCOPED_TRACE(c.model);
    ResetLink();
    OpenLink(c.model);
    std::uint32_t got = 99;
    const auto start = Clock::now();
    ASSERT_TRUE(ReadPort(RxBuffer, c.n, got));
    const long long elapsed = MillisSince(start);
    EXPECT_EQ(got, 0u);
    EXPECT_GE(elapsed, c.totalMs);
    EXPECT_LT(elapsed, c.totalMs + 1000);
  }
}

// Seventeen bytes of eighteen: the read returns them once the interval time-out (10 ms) has
// passed without another byte, and the caller decides.
TEST_F(ComPairTest, ShortReplyReturnsWhatArrived) {
  OpenLink(0);
  ScaleSends("01234567890123456");
  ASSERT_TRUE(WaitForWaiting(17));
  std::uint32_t got = 0;
  const auto start = Clock::now();
  ASSERT_TRUE(ReadPort(RxBuffer, 18, got));
  EXPECT_LT(MillisSince(start), 222) << "ended on the total time-out, not the interval one";
  ASSERT_EQ(got, 17u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(RxBuffer), got), "01234567890123456");
}

TEST_F(ComPairTest, LineStatusCountsWaitingBytesAndPurgeDropsThem) {
  OpenLink(3);
  ScaleSends("ABCD");
  ASSERT_TRUE(WaitForWaiting(4));
  EXPECT_EQ(BytesWaiting, 4u);
  EXPECT_EQ(errorsSeen, 0u);

  PurgeInput();
  ASSERT_TRUE(QueryLineStatus());
  EXPECT_EQ(BytesWaiting, 0u);
  std::uint32_t got = 99;
  ASSERT_TRUE(ReadPort(RxBuffer, 1, got));
  EXPECT_EQ(got, 0u);

  // What comes after the purge is read as usual.
  ScaleSends("E");
  ASSERT_TRUE(WaitForWaiting(1));
  ASSERT_TRUE(ReadPort(RxBuffer, 1, got));
  ASSERT_EQ(got, 1u);
  EXPECT_EQ(RxBuffer[0], 'E');
}

// Reopening applies the new model's time-outs and empties both queues.
TEST_F(ComPairTest, ReopenEmptiesTheInputQueue) {
  OpenLink(1);
  ScaleSends("left over");
  ASSERT_TRUE(WaitForWaiting(9));
  ClosePort();
  OpenLink(3);
  ASSERT_TRUE(QueryLineStatus());
  EXPECT_EQ(BytesWaiting, 0u);
}

// No sharing: while the link holds the port, nobody else opens it; after ClosePort one can.
TEST_F(ComPairTest, PortIsHeldForTheLinkAlone) {
  if (test::UnderWine()) {
    GTEST_SKIP() << "Wine applies no share modes to serial devices: a second open succeeds";
  }
  OpenLink(0);
  Win32SerialPort other;
  EXPECT_FALSE(other.Open(DevicePathFor(pair.a)));
  ClosePort();
  EXPECT_TRUE(other.Open(DevicePathFor(pair.a)));
}

// The line the system reports back after OpenPort.
TEST_F(ComPairTest, SystemHoldsTheModelsLine) {
  struct Case {
    std::int32_t model;
    const char* baud;
    std::int32_t bits;
    const char* parity;
    const char* stops;
  };
  const Case cases[] = {{0, "CBR_1200", 7, "ODDPARITY", "TWOSTOPBITS"},
                        {1, "CBR_1200", 7, "ODDPARITY", "TWOSTOPBITS"},
                        {2, "CBR_2400", 8, "NOPARITY", "ONESTOPBIT"},
                        {4, "CBR_9600", 7, "EVENPARITY", "TWOSTOPBITS"}};
  bool ptyDiffered = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    ResetLink();
    DeviceSettings.SerialBaudRate = c.baud;
    DeviceSettings.SerialByteSize = c.bits;
    DeviceSettings.SerialParity = c.parity;
    DeviceSettings.SerialStopBits = c.stops;
    OpenLink(c.model);
    auto* port = dynamic_cast<Win32SerialPort*>(PortHandle.get());
    ASSERT_NE(port, nullptr);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    ASSERT_TRUE(::GetCommState(port->Handle(), &dcb));
    EXPECT_EQ(dcb.BaudRate, PortLineConfig.baudRate);
    EXPECT_EQ(dcb.StopBits, PortLineConfig.stopBits);
    EXPECT_EQ(dcb.fOutX, 0u);
    EXPECT_EQ(dcb.fInX, 0u);
    EXPECT_EQ(dcb.fOutxCtsFlow, 0u);
    EXPECT_EQ(dcb.fOutxDsrFlow, 0u);
    if (dcb.ByteSize != PortLineConfig.byteSize || dcb.Parity != PortLineConfig.parity ||
        dcb.fDtrControl != DTR_CONTROL_DISABLE || dcb.fRtsControl != RTS_CONTROL_DISABLE) {
      ptyDiffered = true;
      if (!test::UnderWine()) {
        ADD_FAILURE() << "data bits " << int{dcb.ByteSize} << ", parity " << int{dcb.Parity}
                      << ", DTR control " << dcb.fDtrControl << ", RTS control " << dcb.fRtsControl;
      }
    }

    COMMTIMEOUTS timeouts{};
    ASSERT_TRUE(::GetCommTimeouts(port->Handle(), &timeouts));
    EXPECT_EQ(timeouts.ReadIntervalTimeout, PortTimeoutRecord.ReadIntervalTimeout);
    EXPECT_EQ(timeouts.ReadTotalTimeoutMultiplier, PortTimeoutRecord.ReadTotalTimeoutMultiplier);
    EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, PortTimeoutRecord.ReadTotalTimeoutConstant);
    EXPECT_EQ(timeouts.WriteTotalTimeoutMultiplier, PortTimeoutRecord.WriteTotalTimeoutMultiplier);
    EXPECT_EQ(timeouts.WriteTotalTimeoutConstant, PortTimeoutRecord.WriteTotalTimeoutConstant);
  }
  if (ptyDiffered) {
    GTEST_SKIP() << "Wine's COM port here is a pseudo-terminal: it keeps 8 data bits and no "
                    "parity whatever the program asks, and has no modem lines, which Wine then "
                    "reports as DTR and RTS on; baud rate, stop bits, flow control and "
                    "time-outs were checked";
  }
}

// A byte whose parity bit is wrong: the link at 7 bits even parity, the scale sending 8 bits
// without parity, so its top bit stands where the parity bit should be.
TEST_F(ComPairTest, ParityErrorIsReportedOnce) {
  if (test::UnderWine()) {
    GTEST_SKIP() << "Wine reports no line errors (its ClearCommError mask is always 0), and "
                    "a pseudo-terminal carries no parity bits to get wrong";
  }
  DeviceSettings.SerialBaudRate = "CBR_9600";
  DeviceSettings.SerialByteSize = 7;
  DeviceSettings.SerialParity = "EVENPARITY";
  DeviceSettings.SerialStopBits = "ONESTOPBIT";
  OpenLink(1);
  scale.SetCommState({9600, 8, 0, 0});
  // 'A' (0x41) has two bits set, so even parity wants 0; the scale sends 1.
  ScaleSends("\xC1");
  ASSERT_TRUE(WaitForWaiting(1));
  EXPECT_NE(errorsSeen & CE_RXPARITY, 0u);
  ASSERT_TRUE(QueryLineStatus());
  EXPECT_EQ(LineErrors & CE_RXPARITY, 0u) << "the query clears the error state";
}

}  // namespace
}  // namespace trevalo
