#include "serial/posix/PosixSerialPort.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#ifdef __linux__
#include <linux/serial.h>
#endif

#include "core/AppPaths.h"
#include "core/Errors.h"
#include "serial/Link.h"
#include "serial/posix/SystemConsole.h"
#include "settings/DeviceSettings.h"
#include "support/FakeUi.h"
#include "support/PseudoTerminal.h"
#include "support/TempDir.h"

namespace trevalo {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The port's own rules of reading, writing, purging and counting are in the port contract
// (PortContract.h), run on a pseudo-terminal too; here is what is the POSIX backend's alone.

// Time-out bounds: a write never ends before its bound, and ends within this much after it
// (the machine may be busy with other builds; the sanitizers slow everything down).
constexpr milliseconds kLate{400};

long long MillisSince(Clock::time_point t) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - t).count();
}

std::string AsString(const std::uint8_t* p, std::uint32_t n) {
  return std::string(reinterpret_cast<const char*>(p), n);
}

class PosixPortTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(port.OpenDevice(pty.Path())) << pty.Path(); }

  test::PseudoTerminal pty;
  PosixSerialPort port;
  std::uint8_t buffer[1024] = {};
};

TEST_F(PosixPortTest, AWriteTheLineCannotTakeEndsOnTheWriteTimeout) {
  // Nobody reads the other end: the device's queues fill and the write waits for room only
  // until 0 x n + 150 ms. A short write is no failure.
  ASSERT_TRUE(port.SetCommTimeouts({5, 2, 100, 0, 150}));
  std::vector<std::uint8_t> lots(1 << 20, 'w');
  std::uint32_t written = 0;
  const auto start = Clock::now();
  EXPECT_TRUE(port.Write(lots.data(), static_cast<std::uint32_t>(lots.size()), written));
  const auto elapsed = Clock::now() - start;
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, lots.size());
  EXPECT_GE(elapsed, milliseconds(150));
  EXPECT_LE(elapsed, milliseconds(150) + kLate);
}

TEST_F(PosixPortTest, TheLineTakesRawSettingsWithDtrAndRtsIrrelevant) {
  ASSERT_TRUE(port.SetCommState({4800, 8, 0, 0}));
  termios t;
  ASSERT_EQ(tcgetattr(pty.Device(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), speed_t{B4800});
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t{CS8});
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_iflag & (INPCK | PARMRK | IXON), tcflag_t{INPCK | PARMRK});
  EXPECT_EQ(t.c_cc[VMIN], 1);

  // The pseudo-terminal forces 8 data bits and no parity; the read-back tells.
  EXPECT_FALSE(port.SetCommState({4800, 7, 2, 0}));
  EXPECT_FALSE(port.SetCommState({4800, 9, 0, 0}));
  EXPECT_TRUE(port.SetupComm(320, 320));
}

TEST_F(PosixPortTest, ASecondOpenOfTheSamePortFails) {
  PosixSerialPort second;
  EXPECT_FALSE(second.OpenDevice(pty.Path()));
  EXPECT_FALSE(second.IsOpen());
  EXPECT_EQ(second.LastError().kind, PortErrorKind::kBusy);
  EXPECT_EQ(second.LastError().devicePath, pty.Path());

  // Another process cannot take it either.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PosixSerialPort other;
    _exit(other.OpenDevice(pty.Path()) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other process opened the port";

  // Free again once closed; the open clears the cause of the failed one.
  port.Close();
  EXPECT_TRUE(second.OpenDevice(pty.Path()));
  EXPECT_EQ(second.LastError(), PortError{});
}

TEST_F(PosixPortTest, OnlyAnExistingTerminalOpens) {
  test::TempDir dir;
  test::WriteFileBytes(dir.File("plain"), "not a terminal");
  struct Case {
    std::string path;
    PortErrorKind kind;
    int code;
  };
  const Case cases[] = {
      {dir.File("plain"), PortErrorKind::kNotSerial, ENOTTY},
      {dir.Path(), PortErrorKind::kNotSerial, EISDIR},
      {dir.File("missing"), PortErrorKind::kNotFound, ENOENT},
      {dir.File("plain") + "/below", PortErrorKind::kNotFound, ENOTDIR},
      {"", PortErrorKind::kNotFound, ENOENT},
  };
  PosixSerialPort other;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_FALSE(other.OpenDevice(c.path));
    EXPECT_FALSE(other.IsOpen());
    const PortError& cause = other.LastError();
    EXPECT_EQ(cause.kind, c.kind) << PortErrorKindName(cause.kind);
    EXPECT_EQ(cause.systemCode, c.code);
    EXPECT_EQ(cause.systemText, std::strerror(c.code));
    EXPECT_EQ(cause.devicePath, c.path);
  }
  // A Windows path without a port number maps to no device.
  EXPECT_FALSE(other.Open("//./COMX"));
  EXPECT_EQ(other.LastError().kind, PortErrorKind::kNotFound);
  EXPECT_EQ(other.LastError().devicePath, "//./COMX");

  std::uint32_t got = 0, errors = 0, waiting = 0;
  EXPECT_FALSE(other.Read(buffer, 1, got));
  EXPECT_FALSE(other.Write(buffer, 1, got));
  EXPECT_FALSE(other.ClearCommError(errors, waiting));
  EXPECT_FALSE(other.Purge(true, true));
  EXPECT_FALSE(other.SetCommState({9600, 8, 0, 0}));
  EXPECT_EQ(other.LastError().kind, PortErrorKind::kOther) << "a closed port is no lost device";
}

// A device the user may not open: the open runs in a child that has given up root.
TEST_F(PosixPortTest, ADeviceTheUserMayNotOpenSaysNoPermission) {
  port.Close();
  ASSERT_EQ(::chmod(pty.Path().c_str(), 0600), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(2);
    if (::getuid() == 0) _exit(2);
    PosixSerialPort other;
    if (other.OpenDevice(pty.Path())) _exit(3);
    const PortError& cause = other.LastError();
    const bool right = cause.kind == PortErrorKind::kNoPermission && cause.systemCode == EACCES &&
                       cause.devicePath == pty.Path();
    _exit(right ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot give up root here (no setuid)";
  if (WEXITSTATUS(status) == 3) {
    // Not root, and the device is ours: the mode does not stop its owner.
    GTEST_SKIP() << "the tests run as the device's owner, whom mode 0600 lets in";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the open failed for another cause";
}

// The link on the real backend, the port found through the Ports section.
class LinkOnPseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDeviceSettings();
    ResetLink();
    SetExecutableDirectory(dir.Path());
    test::WriteFileBytes(dir.File("Trevalo.ini"),
                         "[Ports]\r\nCOM7=" + pty.Path() + "\r\nCOM8=" + dir.File("none") + "\r\n");
    ModelIndex = 1;
    DeviceSettings.SerialNum = 7;
    DeviceSettings.SerialBaudRate = "CBR_2400";
    DeviceSettings.SerialByteSize = 8;
    DeviceSettings.SerialParity = "NOPARITY";
    DeviceSettings.SerialStopBits = "ONESTOPBIT";
  }
  void TearDown() override {
    ResetLink();
    ResetDeviceSettings();
    SetExecutableDirectory("./");
  }

  test::TempDir dir;
  test::PseudoTerminal pty;
  test::FakeUi ui;
};

TEST_F(LinkOnPseudoTerminal, OpensTheMappedPortAndTalks) {
  OpenPort(ui);
  ASSERT_TRUE(PortHandle && PortHandle->IsOpen());
  termios t;
  ASSERT_EQ(tcgetattr(pty.Device(), &t), 0);
  EXPECT_EQ(cfgetispeed(&t), speed_t{B2400});
  EXPECT_TRUE(ui.timerEnabled);

  TxBuffer[0] = 'P';
  WritePort(1);
  EXPECT_EQ(pty.Receive(1), "P");

  pty.Send("report");
  std::uint32_t got = 0;
  // BytesWaiting is the last query's answer, so every check asks the line first.
  const auto waitForBytes = [](std::uint32_t count) {
    const auto end = Clock::now() + milliseconds(2000);
    while (QueryLineStatus() && BytesWaiting < count && Clock::now() < end) {
      std::this_thread::sleep_for(milliseconds(2));
    }
  };
  waitForBytes(6);
  EXPECT_EQ(LineErrors, 0u);
  ASSERT_EQ(BytesWaiting, 6u);
  ASSERT_TRUE(ReadPort(RxBuffer, BytesWaiting, got));
  EXPECT_EQ(AsString(RxBuffer, got), "report");

  pty.Send("stale");
  waitForBytes(5);
  ASSERT_EQ(BytesWaiting, 5u);
  PurgeInput();
  ASSERT_TRUE(QueryLineStatus());
  EXPECT_EQ(BytesWaiting, 0u);

  // Held by the link: opening it again fails, and the open message names the port.
  try {
    OpenPort(ui);
    FAIL() << "second open succeeded";
  } catch (const EPortError& e) {
    EXPECT_STREQ(e.what(), "Ошибка инициализации порта COM7");
    EXPECT_EQ(e.Cause().kind, PortErrorKind::kBusy);
    EXPECT_EQ(e.Cause().devicePath, pty.Path());
  }
}

TEST_F(LinkOnPseudoTerminal, APortThatDoesNotExistRaisesTheOpenMessage) {
  DeviceSettings.SerialNum = 8;  // mapped to a path that does not exist
  ModelIndex = 0;
  try {
    OpenPort(ui);
    FAIL() << "no error raised";
  } catch (const EPortError& e) {
    EXPECT_STREQ(e.what(), "Ошибка инициализации порта COM8");
    EXPECT_EQ(e.Cause().kind, PortErrorKind::kNotFound);
    EXPECT_EQ(e.Cause().devicePath, dir.File("none"));
    EXPECT_EQ(e.Cause().systemText, std::strerror(ENOENT));
    EXPECT_EQ(e.Cause(), LastPortError());
  }
  EXPECT_EQ(DeviceSettings.SerialBaudRate, "CBR_2400");
  EXPECT_TRUE(ui.timerSwitches.empty());
  EXPECT_EQ(PortLineConfig, LineConfig{});
}

TEST_F(LinkOnPseudoTerminal, AVanishedPortGivesTheLinksMessages) {
  OpenPort(ui);
  pty.HangUp();
  TxBuffer[0] = 'T';
  const auto start = Clock::now();
  try {
    WritePort(1);
    FAIL() << "no error raised";
  } catch (const EPortError& e) {
    EXPECT_STREQ(e.what(), "Ошибка записи в порт COM7");
    EXPECT_EQ(e.Cause().kind, PortErrorKind::kHungUp);
    EXPECT_EQ(e.Cause().devicePath, pty.Path());
  }
  std::uint32_t got = 0;
  EXPECT_FALSE(ReadPort(RxBuffer, 18, got));
  EXPECT_EQ(LastPortError().kind, PortErrorKind::kHungUp);
  EXPECT_EQ(ReadErrorMessage(), "Ошибка чтения из порта COM7");
  EXPECT_FALSE(QueryLineStatus());
  EXPECT_EQ(LastPortError().kind, PortErrorKind::kHungUp);
  EXPECT_EQ(BytesWaiting, 0u);
  EXPECT_LT(MillisSince(start), 1000);
  ClosePort();
}

#if defined(__linux__) && defined(ASYNC_LOW_LATENCY)
// A UART driver (the machine's first serial port that is not its console, where it has one and
// the test may open it): the port runs in the low-latency mode while open, and the device is
// left as it was.
TEST(PosixPortLowLatency, IsOnWhileTheUartIsOpenAndOffAgainAfter) {
  std::string uartPath;
  for (int n = 0; n < 4 && uartPath.empty(); ++n) {
    const std::string path = "/dev/ttyS" + std::to_string(n);
    if (!IsActiveConsole(path)) uartPath = path;
  }
  const char* const uart = uartPath.c_str();
  const auto flags = [uart]() -> std::optional<int> {
    const int fd = ::open(uart, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    serial_struct info{};
    const bool ok = ::ioctl(fd, TIOCGSERIAL, &info) == 0;
    ::close(fd);
    if (!ok) return std::nullopt;
    return info.flags & ASYNC_LOW_LATENCY;
  };
  const std::optional<int> before = flags();
  if (!before) GTEST_SKIP() << "no UART at " << uart << " that this test may open";
  ASSERT_EQ(*before, 0) << "already in the low-latency mode";
  {
    PosixSerialPort port;
    if (!port.OpenDevice(uart)) GTEST_SKIP() << PortErrorKindName(port.LastError().kind);
    // A second descriptor sees the driver's state (the lock stops only a second port).
    EXPECT_EQ(flags(), std::optional<int>(ASYNC_LOW_LATENCY));
  }
  EXPECT_EQ(flags(), std::optional<int>(0));
}
#endif

}  // namespace
}  // namespace trevalo
