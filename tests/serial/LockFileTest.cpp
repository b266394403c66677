#include "serial/posix/LockFile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "serial/DeviceList.h"
#include "serial/posix/DeviceHolder.h"
#include "serial/posix/PosixSerialPort.h"
#include "support/PseudoTerminal.h"
#include "support/TempDir.h"

namespace trevalo {
namespace {

// The ten-column process id and new line that serial terminals write.
std::string LockText(long pid) {
  char text[16];
  std::snprintf(text, sizeof text, "%10ld\n", pid);
  return text;
}

// A process id that ran and has ended.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

class LockFileTest : public ::testing::Test {
 protected:
  void SetUp() override { SetLockDirectories({dir.Path() + "lock"}); }
  void TearDown() override {
    SetLockDirectories({});
    if (sleeper > 0) {
      ::kill(sleeper, SIGKILL);
      ::waitpid(sleeper, nullptr, 0);
    }
  }
  std::string LockDir() const { return dir.Path() + "lock"; }
  std::string LockOf(const std::string& device) const {
    return LockDir() + "/" + LockFileNameFor(device);
  }
  // A process that stays alive until the test ends.
  pid_t LiveProcess() {
    sleeper = ::fork();
    if (sleeper == 0) {
      ::pause();
      ::_exit(0);
    }
    return sleeper;
  }

  test::TempDir dir;
  pid_t sleeper = -1;
};

TEST_F(LockFileTest, TheNameIsTheDeviceBelowDevWithLinksFollowed) {
  EXPECT_EQ(LockFileNameFor("/dev/ttyUSB0"), "LCK..ttyUSB0");
  EXPECT_EQ(LockFileNameFor("/dev/ttyS0"), "LCK..ttyS0");
  test::PseudoTerminal pty;
  const std::string number = pty.Path().substr(std::string("/dev/pts/").size());
  EXPECT_EQ(LockFileNameFor(pty.Path()), "LCK..pts_" + number);
  // A stable name of the device (as /dev/serial/by-id/ gives) locks the device itself.
  const std::string link = dir.File("usb-FTDI-port0");
  std::filesystem::create_symlink(pty.Path(), link);
  EXPECT_EQ(LockFileNameFor(link), "LCK..pts_" + number);
}

TEST_F(LockFileTest, HeldWhileTakenAndRemovedOnRelease) {
  std::filesystem::create_directory(LockDir());
  const std::string device = "/dev/ttyUSB7";
  {
    DeviceLockFile lock;
    ASSERT_EQ(lock.Acquire(device), DeviceLockFile::Result::kTaken);
    EXPECT_EQ(lock.Path(), LockOf(device));
    EXPECT_EQ(test::ReadFileBytes(LockOf(device)), LockText(::getpid()));
    // Nothing else is left in the directory (the staging file is gone).
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(LockDir()), {}), 1);
    lock.Release();
    EXPECT_FALSE(test::FileExists(LockOf(device)));
    EXPECT_EQ(lock.Path(), "");
    ASSERT_EQ(lock.Acquire(device), DeviceLockFile::Result::kTaken);
  }
  EXPECT_FALSE(test::FileExists(LockOf(device))) << "the destructor releases";
}

TEST_F(LockFileTest, ALiveHolderMakesTheDeviceBusyAndKeepsItsLock) {
  std::filesystem::create_directory(LockDir());
  const std::string device = "/dev/ttyUSB1";
  const pid_t holder = LiveProcess();
  // As written by other programs: padded, unpadded, without the new line.
  for (const std::string& text :
       {LockText(holder), std::to_string(holder) + "\n", "  " + std::to_string(holder)}) {
    SCOPED_TRACE(text);
    test::WriteFileBytes(LockOf(device), text);
    DeviceLockFile lock;
    EXPECT_EQ(lock.Acquire(device), DeviceLockFile::Result::kBusy);
    EXPECT_EQ(LockHolder(device), holder);
    EXPECT_EQ(lock.Path(), "");
    lock.Release();
    EXPECT_EQ(test::ReadFileBytes(LockOf(device)), text) << "another program's lock stays";
  }
}

TEST_F(LockFileTest, AStaleLockIsReplaced) {
  std::filesystem::create_directory(LockDir());
  const std::string device = "/dev/ttyUSB2";
  // A process that has ended, a file with no process id, an empty file.
  for (const std::string& text :
       {LockText(EndedProcess()), std::string("garbage\n"), std::string()}) {
    SCOPED_TRACE(text);
    test::WriteFileBytes(LockOf(device), text);
    DeviceLockFile lock;
    EXPECT_EQ(lock.Acquire(device), DeviceLockFile::Result::kTaken);
    EXPECT_EQ(test::ReadFileBytes(LockOf(device)), LockText(::getpid()));
  }
}

TEST_F(LockFileTest, WithoutAWritableLockDirectoryThePortGoesOnWithoutALock) {
  // No such directory; a directory in which no file can be made (even by root).
  for (const std::string& where : {LockDir(), std::string("/proc/self")}) {
    SCOPED_TRACE(where);
    SetLockDirectories({where});
    DeviceLockFile lock;
    testing::internal::CaptureStderr();
    EXPECT_EQ(lock.Acquire("/dev/ttyUSB3"), DeviceLockFile::Result::kNotLocked);
    EXPECT_EQ(lock.Acquire("/dev/ttyUSB4"), DeviceLockFile::Result::kNotLocked);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("lock"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "said once: " << said;
    EXPECT_EQ(lock.Path(), "");
  }
  // The next directory of the list is used when the first cannot be.
  std::filesystem::create_directory(LockDir());
  SetLockDirectories({dir.Path() + "missing", LockDir()});
  DeviceLockFile lock;
  EXPECT_EQ(lock.Acquire("/dev/ttyUSB5"), DeviceLockFile::Result::kTaken);
  EXPECT_EQ(lock.Path(), LockOf("/dev/ttyUSB5"));
}

// TREVALO_LOCK_DIR replaces the system's folders: a lock is taken there, and a folder it names
// that is missing leaves the port without a lock rather than falling back to /var/lock.
TEST_F(LockFileTest, TheEnvironmentNamesTheLockDirectory) {
  SetLockDirectories({});
  const char* before = std::getenv(kLockDirVariable);
  const std::string kept = before != nullptr ? before : "";
  std::filesystem::create_directory(LockDir());
  ::setenv(kLockDirVariable, LockDir().c_str(), 1);
  {
    DeviceLockFile lock;
    EXPECT_EQ(lock.Acquire("/dev/ttyUSB6"), DeviceLockFile::Result::kTaken);
    EXPECT_EQ(lock.Path(), LockOf("/dev/ttyUSB6"));
  }
  ::setenv(kLockDirVariable, (dir.Path() + "missing").c_str(), 1);
  {
    DeviceLockFile lock;
    testing::internal::CaptureStderr();
    EXPECT_EQ(lock.Acquire("/dev/ttyUSB6"), DeviceLockFile::Result::kNotLocked);
    testing::internal::GetCapturedStderr();
  }
  if (before != nullptr) {
    ::setenv(kLockDirVariable, kept.c_str(), 1);
  } else {
    ::unsetenv(kLockDirVariable);
  }
}

// The serial backend on a pseudo-terminal: its lock file lives as long as the port is open.
TEST_F(LockFileTest, TheBackendHoldsTheLockWhileThePortIsOpen) {
  std::filesystem::create_directory(LockDir());
  test::PseudoTerminal pty;
  const std::string lockPath = LockOf(pty.Path());
  {
    PosixSerialPort port;
    ASSERT_TRUE(port.OpenDevice(pty.Path()));
    EXPECT_EQ(test::ReadFileBytes(lockPath), LockText(::getpid()));
    // Held by flock(): the system's lock table names the holder, with its name.
    {
      PosixSerialPort second;
      EXPECT_FALSE(second.OpenDevice(pty.Path()));
      EXPECT_EQ(second.LastError().kind, PortErrorKind::kBusy);
      EXPECT_EQ(FlockHolder(pty.Path()), ::getpid());
      const std::string self = DeviceHolder(pty.Path());
      EXPECT_NE(self.find(", pid " + std::to_string(::getpid())), std::string::npos) << self;
    }
    port.Close();
    EXPECT_FALSE(test::FileExists(lockPath));

    // Another program's live lock: the open fails, and the device is not held.
    test::WriteFileBytes(lockPath, LockText(LiveProcess()));
    EXPECT_FALSE(port.OpenDevice(pty.Path()));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.LastError().kind, PortErrorKind::kBusy);
    // The lock file names the holder.
    const std::string holder = DeviceHolder(pty.Path());
    EXPECT_NE(holder.find(", pid " + std::to_string(sleeper)), std::string::npos) << holder;
    PosixSerialPort other;
    EXPECT_FALSE(other.OpenDevice(pty.Path())) << "still the other program's";

    // Its program ends: the stale lock is replaced by ours.
    ::kill(sleeper, SIGKILL);
    ::waitpid(sleeper, nullptr, 0);
    sleeper = -1;
    ASSERT_TRUE(port.OpenDevice(pty.Path()));
    EXPECT_EQ(test::ReadFileBytes(lockPath), LockText(::getpid()));
  }
  EXPECT_FALSE(test::FileExists(lockPath)) << "the port's end releases it";
}

}  // namespace
}  // namespace trevalo
