// The settings file among users and permission bits. Root reads and writes through permission
// bits, so the cases that need them run in a child as an unprivileged user.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SettingsFolder.h"
#include "core/AppPaths.h"
#include "settings/DeviceSettings.h"
#include "settings/FakeSettingsHost.h"
#include "settings/Settings.h"
#include "settings/SettingsFiles.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace trevalo {
namespace {

using test::Entries;
using test::GiveToUnprivileged;
using test::kUnprivilegedId;
using test::RunInChild;
using test::RunningAsRoot;
using test::UnableToWrite;

struct stat Stat(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) ADD_FAILURE() << "no " << path;
  return info;
}

class FilePermissionsTest : public test::SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    // The unprivileged user must reach the folder of the settings file.
    ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
    ASSERT_TRUE(std::filesystem::create_directory(Home()));
    SetExecutableDirectory(Home() + "/");
  }

  std::string Home() const { return dir_.File("home"); }
};

const std::string kOld =
    "[Ports]\r\nCOM3=/dev/ttyUSB0\r\n[Form]\r\nLeft=5\r\nTop=6\r\n[Device3]\r\nSerialNum=7\r\n";

// A file that exists but cannot be read would be replaced by the keys of one save alone,
// losing the port mapping and the other models' sections: the save fails and leaves it.
TEST_F(FilePermissionsTest, FileThatCannotBeReadIsNeverReplaced) {
  test::WriteFileBytes(Ini(), kOld);
  GiveToUnprivileged(Home(), 0755);
  GiveToUnprivileged(Ini(), 0200);  // its user may write it, but not read it
  const std::string report = RunInChild(
      [this] {
        LoadSettings(-1, host_);
        if (DeviceSettings.SerialNum != 1 || host_.left != 787) return std::string("not defaults");
        return UnableToWrite([this] { SaveSettings(-1, host_); }, Ini());
      },
      true);
  EXPECT_EQ(report, "");
  EXPECT_EQ(Text(), kOld);
  EXPECT_EQ(Stat(Ini()).st_mode & 07777, 0200u);
  EXPECT_EQ(Entries(Home()), std::vector<std::string>{"Trevalo.ini"});
}

TEST_F(FilePermissionsTest, ReadOnlyFileOrFolderIsNotWritten) {
  struct Case {
    const char* what;
    bool fileExists;
    unsigned fileMode, folderMode;
  };
  // (Without a file, a read-only folder sends the settings to the user's own folder: below.)
  for (const Case& c :
       std::vector<Case>{{"read-only file", true, 0444, 0755},
                         {"read-only file in a read-only folder", true, 0444, 0555}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(Ini());
    ASSERT_EQ(::chmod(Home().c_str(), 0755), 0);
    if (c.fileExists) {
      test::WriteFileBytes(Ini(), kOld);
      GiveToUnprivileged(Ini(), c.fileMode);
    }
    GiveToUnprivileged(Home(), c.folderMode);
    const std::string report = RunInChild(
        [this] { return UnableToWrite([this] { SaveSettings(-1, host_); }, Ini()); }, true);
    EXPECT_EQ(report, "");
    EXPECT_EQ(test::FileExists(Ini()), c.fileExists);
    if (c.fileExists) {
      EXPECT_EQ(Text(), kOld);
    }
    EXPECT_EQ(Entries(Home()).size(), c.fileExists ? 1u : 0u);
  }
}

// The program installed where its user may not write, with no settings file beside it: the
// save goes to the user's configuration folder, made for it, and the results default to his
// home folder (no documents folder named); nothing is written beside the program.
TEST_F(FilePermissionsTest, ReadOnlyFolderWithoutFileSavesInTheUsersOwnFolder) {
  const std::string user = dir_.File("user");
  ASSERT_TRUE(std::filesystem::create_directory(user));
  GiveToUnprivileged(user, 0755);
  GiveToUnprivileged(Home(), 0555);
  const std::string report = RunInChild(
      [&] {
        ::setenv("HOME", user.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        LoadSettings(-1, host_);
        DeviceSettings.SerialNum = 12;
        SaveSettings(-1, host_);
        return std::string();
      },
      true);
  EXPECT_EQ(report, "");
  EXPECT_EQ(Entries(Home()).size(), 0u);
  const std::string saved = test::ReadFileBytes(user + "/.config/trevalo/Trevalo.ini");
  EXPECT_NE(saved.find("[Device0]\r\nSerialNum=12\r\nDataFileName=" + user +
                       "/Mettler_toledo_tiger_15.txt\r\n"),
            std::string::npos)
      << saved;
}

// The program installed where its user may not create files, beside a settings file he may
// write: the file is rewritten where it stands.
TEST_F(FilePermissionsTest, FolderThatRefusesNewFilesGetsTheFileRewrittenInPlace) {
  test::WriteFileBytes(Ini(), kOld + "; a long comment that the new text is shorter than\r\n");
  GiveToUnprivileged(Ini(), 0644);
  GiveToUnprivileged(Home(), 0555);
  const ino_t inode = Stat(Ini()).st_ino;
  const std::string report = RunInChild(
      [this] {
        LoadSettings(-1, host_);
        DeviceSettings.SerialNum = 12;
        SaveSettings(-1, host_);
        return std::string();
      },
      true);
  EXPECT_EQ(report, "");
  EXPECT_EQ(Text(),
            "[Ports]\r\nCOM3=/dev/ttyUSB0\r\n[Form]\r\nLeft=5\r\nTop=6\r\n[Device3]\r\n"
            "SerialNum=7\r\n; a long comment that the new text is shorter than\r\n"
            "\r\n[Device]\r\nModelIndex=0\r\n\r\n[Device0]\r\nSerialNum=12\r\nDataFileName=" +
                Home() + "/Mettler_toledo_tiger_15.txt\r\nDataNeedSave=0\r\n");
  EXPECT_EQ(Stat(Ini()).st_ino, inode);
  EXPECT_EQ(Entries(Home()), std::vector<std::string>{"Trevalo.ini"});
}

// An administrator's run saves the user's settings: the user keeps his file.
TEST_F(FilePermissionsTest, ReplacementKeepsTheOwnerGroupAndPermissionBits) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root can make a file that another user owns";
  test::WriteFileBytes(Ini(), kOld);
  GiveToUnprivileged(Ini(), 0640);
  const ino_t inode = Stat(Ini()).st_ino;
  SaveSettings(-1, host_);
  const struct stat after = Stat(Ini());
  EXPECT_NE(after.st_ino, inode) << "replaced in one step, not rewritten in place";
  EXPECT_EQ(after.st_uid, kUnprivilegedId);
  EXPECT_EQ(after.st_gid, kUnprivilegedId);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_NE(Text().find("[Device0]"), std::string::npos);
  EXPECT_EQ(Entries(Home()), std::vector<std::string>{"Trevalo.ini"});
}

// A user saving into a file he may write but that another user owns cannot give a new file
// that owner: the file is rewritten in place and stays the owner's.
TEST_F(FilePermissionsTest, AnotherUsersWritableFileStaysHis) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root can make a file that another user owns";
  test::WriteFileBytes(Ini(), kOld);
  ASSERT_EQ(::chmod(Ini().c_str(), 0666), 0);
  ASSERT_EQ(::chmod(Home().c_str(), 0777), 0);
  const std::string report = RunInChild(
      [this] {
        SaveSettings(-1, host_);
        return std::string();
      },
      true);
  EXPECT_EQ(report, "");
  const struct stat after = Stat(Ini());
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(after.st_gid, 0u);
  EXPECT_EQ(after.st_mode & 07777, 0666u);
  EXPECT_NE(Text().find("[Device0]"), std::string::npos);
  EXPECT_EQ(Entries(Home()), std::vector<std::string>{"Trevalo.ini"});
}

}  // namespace
}  // namespace trevalo
