// Something other than a settings file where "Trevalo.ini" should be: the program starts on
// its defaults with one line on standard error, never blocks on it or reads it without end,
// and never writes over it.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SettingsFolder.h"
#include "core/AppPaths.h"
#include "settings/DeviceSettings.h"
#include "settings/FakeSettingsHost.h"
#include "settings/RegularFileRead.h"
#include "settings/Settings.h"
#include "settings/SettingsFiles.h"
#include "support/TempDir.h"
#ifndef _WIN32
#include "support/ChildProcess.h"
#endif

namespace trevalo {
namespace {

class OddSettingsFileTest : public test::SettingsFolderTest {
 protected:
  // "" when a load gives the first start's settings and one line on standard error naming
  // the file, and a save then fails without touching it; else what went wrong.
  std::string TakenAsUnreadable() {
    ::testing::internal::CaptureStderr();
    LoadSettings(-1, host_);
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (ModelIndex != 0 || DeviceSettings.SerialNum != 1 ||
        DeviceSettings.DataFileName != dir_.Path() + "Mettler_toledo_tiger_15.txt" ||
        host_.left != 787 || host_.top != 282) {
      return "the load did not give the defaults";
    }
    if (said.find(Ini()) == std::string::npos || said.find('\n') != said.size() - 1) {
      return "standard error said \"" + said + "\"";
    }
    return test::UnableToWrite([this] { SaveSettings(-1, host_); }, Ini());
  }

  // TakenAsUnreadable, where a fault could hang or exhaust the test: in a child, with a bound.
  std::string TakenAsUnreadableSafely() {
#ifdef _WIN32
    return TakenAsUnreadable();
#else
    return test::RunInChild([this] { return TakenAsUnreadable(); }, false);
#endif
  }

  // A file of exactly size bytes that sets ModelIndex 3, padded with blanks.
  void PutPadded(std::uintmax_t size) {
    test::WriteFileBytes(Ini(), "[Device]\r\nModelIndex=3\r\n");
    std::filesystem::resize_file(Ini(), size);
  }
};

TEST_F(OddSettingsFileTest, DirectoryInItsPlace) {
  std::filesystem::create_directory(Ini());
  EXPECT_EQ(TakenAsUnreadableSafely(), "");
  EXPECT_TRUE(std::filesystem::is_directory(Ini()));
  EXPECT_TRUE(std::filesystem::is_empty(Ini()));
}

TEST_F(OddSettingsFileTest, FileOfMoreThan16MiBIsNotRead) {
  PutPadded(kMaxSettingsFileBytes + 1);
  EXPECT_EQ(TakenAsUnreadableSafely(), "");
  EXPECT_EQ(std::filesystem::file_size(Ini()), kMaxSettingsFileBytes + 1);

  // 16 MiB itself is still a settings file.
  PutPadded(kMaxSettingsFileBytes);
  ::testing::internal::CaptureStderr();
  LoadSettings(-1, host_);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(ModelIndex, 3);
}

#ifndef _WIN32
// A FIFO would block the start until someone writes into it.
TEST_F(OddSettingsFileTest, FifoInItsPlace) {
  ASSERT_EQ(::mkfifo(Ini().c_str(), 0666), 0);
  EXPECT_EQ(TakenAsUnreadableSafely(), "");
  struct stat info {};
  ASSERT_EQ(::lstat(Ini().c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A device without end would be read until memory runs out.
TEST_F(OddSettingsFileTest, LinkToADeviceInItsPlace) {
  std::filesystem::create_symlink("/dev/zero", Ini());
  EXPECT_EQ(TakenAsUnreadableSafely(), "");
  EXPECT_EQ(std::filesystem::read_symlink(Ini()), "/dev/zero");
}

TEST_F(OddSettingsFileTest, LinkThatLeadsNowhereButToItself) {
  std::filesystem::create_symlink("Trevalo.ini", Ini());
  EXPECT_EQ(TakenAsUnreadableSafely(), "");
  EXPECT_EQ(std::filesystem::read_symlink(Ini()), "Trevalo.ini");
}
#endif  // _WIN32

}  // namespace
}  // namespace trevalo
