/*
 * Tests switching serial low-latency mode: on a pseudo-terminal through the system ioctl, and on
 * Linux through a scripted driver function passed in place of that ioctl. SwitchLowLatency is
 * checked for its outcome, the driver's resulting flags and how many set requests it made;
 * RequestLowLatency is checked for its return value and for what it writes to the stream it is
 * given. That output is captured in a temporary file and read back. Each Linux test resets the
 * shared global driver before its calls.
 */
#include "serial/posix/LowLatency.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#ifdef __linux__
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

#include "support/PseudoTerminal.h"

namespace trevalo {
namespace {

// Standard error's stand-in: what was said, read back.
class Said {
 public:
  Said() : file_(std::tmpfile()) {}
  ~Said() { std::fclose(file_); }
  Said(const Said&) = delete;
  Said& operator=(const Said&) = delete;
  std::FILE* File() { return file_; }
  // Flushes and rewinds before reading, so each call returns everything written so far, not only
  // the newest text.
  std::string Text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) text += static_cast<char>(c);
    return text;
  }

 private:
  std::FILE* file_;
};

TEST(LowLatency, APseudoTerminalHasNoSerialInfoAndSaysNothing) {
  test::PseudoTerminal pty;
  // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal;
  // O_NONBLOCK keeps the open from waiting.
  const int fd = ::open(pty.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(SwitchLowLatency(fd, true, SystemSerialIoctl).outcome,
            LowLatencyOutcome::kNoSerialInfo);
  Said said;
  // A device without serial info is not a refusal, so nothing is written.
  EXPECT_FALSE(RequestLowLatency(fd, pty.Path(), SystemSerialIoctl, said.File()));
  EXPECT_EQ(said.Text(), "");
  ::close(fd);
}

#if defined(__linux__) && defined(TIOCGSERIAL) && defined(ASYNC_LOW_LATENCY)

// A driver of our own: whether it has serial info, whether it takes a change, and its flag.
struct Driver {
  // When false, every request fails with ENOTTY.
  bool hasInfo = true;
  // Non-zero makes each TIOCSSERIAL fail with this errno after being counted in sets.
  int refuseWith = 0;
  int flags = 0;
  // Counts TIOCSSERIAL calls, refused ones included.
  int sets = 0;
};
// Global because DriverIoctl is a plain function and has no other way to reach the driver's state.
Driver driver;

int DriverIoctl(int /*fd*/, unsigned long request, void* arg) {
  auto* info = static_cast<serial_struct*>(arg);
  if (!driver.hasInfo) {
    errno = ENOTTY;
    return -1;
  }
  if (request == TIOCGSERIAL) {
    *info = {};
    info->flags = driver.flags;
    return 0;
  }
  if (request == TIOCSSERIAL) {
    ++driver.sets;
    if (driver.refuseWith != 0) {
      errno = driver.refuseWith;
      return -1;
    }
    driver.flags = info->flags;
    return 0;
  }
  errno = EINVAL;
  return -1;
}

TEST(LowLatency, OutcomeOfEachDriver) {
  struct Case {
    const char* name;
    Driver before;
    bool on;
    LowLatencyOutcome outcome;
    int flagsAfter;
    int sets;
  };
  // In "switched on", ASYNC_SPD_HI must survive alongside ASYNC_LOW_LATENCY, so only the one flag
  // may change; "already on" must make no set request at all.
  const Case cases[] = {
      {"no serial info", {false, 0, 0, 0}, true, LowLatencyOutcome::kNoSerialInfo, 0, 0},
      {"switched on",
       {true, 0, ASYNC_SPD_HI, 0},
       true,
       LowLatencyOutcome::kSwitched,
       ASYNC_SPD_HI | ASYNC_LOW_LATENCY,
       1},
      {"already on",
       {true, 0, ASYNC_LOW_LATENCY, 0},
       true,
       LowLatencyOutcome::kUnchanged,
       ASYNC_LOW_LATENCY,
       0},
      {"switched off", {true, 0, ASYNC_LOW_LATENCY, 0}, false, LowLatencyOutcome::kSwitched, 0, 1},
      {"refused", {true, EPERM, 0, 0}, true, LowLatencyOutcome::kRefused, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver = c.before;
    // The descriptor 3 is never looked at by DriverIoctl.
    const LowLatencyResult result = SwitchLowLatency(3, c.on, DriverIoctl);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(driver.flags, c.flagsAfter);
    EXPECT_EQ(driver.sets, c.sets);
    EXPECT_EQ(result.error, c.outcome == LowLatencyOutcome::kRefused ? EPERM : 0);
  }
}

TEST(LowLatency, ARefusalIsSaidOncePerDevice) {
  Said said;
  driver = {true, EPERM, 0, 0};
  // The reconnect opens the same device again and again.
  for (int open = 0; open < 3; ++open) {
    EXPECT_FALSE(RequestLowLatency(3, "/dev/ttyUSB-refusing", DriverIoctl, said.File()));
  }
  const std::string once = said.Text();
  EXPECT_NE(once.find("/dev/ttyUSB-refusing"), std::string::npos) << once;
  EXPECT_NE(once.find(std::strerror(EPERM)), std::string::npos) << once;
  // A single newline, at the very end, means one line for three refusals.
  EXPECT_EQ(once.find('\n'), once.size() - 1) << once;

  // Another device refusing is said on its own; one that takes the mode is not said at all.
  EXPECT_FALSE(RequestLowLatency(3, "/dev/ttyUSB-refusing-too", DriverIoctl, said.File()));
  driver = {true, 0, 0, 0};
  EXPECT_TRUE(RequestLowLatency(3, "/dev/ttyUSB-taking", DriverIoctl, said.File()));
  const std::string all = said.Text();
  // Text() reads from the start, so the earlier output must come back unchanged as a prefix.
  EXPECT_EQ(all.substr(0, once.size()), once);
  const std::string rest = all.substr(once.size());
  EXPECT_NE(rest.find("/dev/ttyUSB-refusing-too"), std::string::npos) << rest;
  EXPECT_EQ(rest.find("ttyUSB-taking"), std::string::npos) << rest;
  EXPECT_EQ(rest.find('\n'), rest.size() - 1) << rest;
}

#endif

}  // namespace
}  // namespace trevalo
