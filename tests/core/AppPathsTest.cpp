// Where the program keeps its files, on real folders: beside the executable where that folder
// can be written or a settings file is already there, else in the user's own folders. The
// read-only cases run in a child as an unprivileged user (root writes through permission
// bits), with a home folder of their own.
#include "core/AppPaths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "settings/IniFile.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace trevalo {
namespace {

using test::GiveToUnprivileged;
using test::RunInChild;
using test::TempDir;

class AppPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
    for (const char* folder : {"bin", "home"}) {
      std::filesystem::create_directory(dir_.File(folder));
      GiveToUnprivileged(dir_.File(folder), 0755);
    }
  }
  void TearDown() override {
    SetExecutableDirectory(savedDirectory_);
    // The child's files belong to another user and a read-only folder: open them to removal.
    std::filesystem::permissions(Bin(), std::filesystem::perms::owner_all);
  }

  std::string Bin() const { return dir_.File("bin/"); }
  std::string Home() const { return dir_.File("home/"); }

  // Runs check as the unprivileged user with the executable in Bin(), HOME at Home() and no
  // other XDG variable than the ones given; "" when every expectation held.
  std::string AsUser(const std::vector<std::pair<const char*, std::string>>& environment,
                     const std::function<std::string()>& check) {
    return RunInChild(
        [&] {
          ::setenv("HOME", Home().c_str(), 1);
          ::unsetenv("XDG_CONFIG_HOME");
          for (const auto& [name, value] : environment) ::setenv(name, value.c_str(), 1);
          SetExecutableDirectory(Bin());
          return check();
        },
        true);
  }

  TempDir dir_;
  const std::string savedDirectory_ = ExecutableDirectory();
};

std::string Expect(const char* what, const std::string& actual, const std::string& expected) {
  return actual == expected ? "" : std::string(what) + " is " + actual + ", not " + expected;
}

TEST_F(AppPathsTest, AWritableFolderKeepsEverythingBesideTheExecutable) {
  EXPECT_EQ(AsUser({},
                   [&] {
                     return Expect("settings", SettingsFilePath(), Bin() + "Trevalo.ini") +
                            Expect("data", DataDirectory(), Bin());
                   }),
            "");
  EXPECT_FALSE(std::filesystem::exists(Home() + ".config"));

  // A folder that is missing or no folder at all is no installed program: the save there fails
  // with its own path instead of the settings moving.
  test::WriteFileBytes(dir_.File("plain"), "");
  SetExecutableDirectory(dir_.File("plain/sub/"));
  EXPECT_EQ(SettingsFilePath(), dir_.File("plain/sub/Trevalo.ini"));
}

TEST_F(AppPathsTest, AReadOnlyFolderSendsSettingsToTheConfigFolderAndResultsToDocuments) {
  GiveToUnprivileged(Bin(), 0555);
  // XDG_CONFIG_HOME unset: ~/.config/trevalo/, made by the first write (owner-only, as XDG
  // asks), never by asking where it is; no user-dirs file: home.
  EXPECT_EQ(AsUser({},
                   [&] {
                     const std::string settings = SettingsFilePath();
                     const bool madeByAsking = std::filesystem::exists(Home() + ".config");
                     IniFile(settings).WriteString("Form", "Left", "10");
                     struct stat folder {};
                     const bool made = ::stat((Home() + ".config/trevalo").c_str(), &folder) == 0 &&
                                       S_ISDIR(folder.st_mode) && (folder.st_mode & 0777) == 0700;
                     return Expect("settings", settings, Home() + ".config/trevalo/Trevalo.ini") +
                            (madeByAsking ? " asking made the folder" : "") +
                            (made ? "" : " the write did not make the folder owner-only") +
                            Expect("data", DataDirectory(), Home());
                   }),
            "");
  EXPECT_FALSE(std::filesystem::exists(Bin() + "Trevalo.ini"));

  // XDG_CONFIG_HOME counts when absolute; its user-dirs file names the documents folder.
  const std::string config = dir_.File("config/");
  std::filesystem::create_directories(config);
  GiveToUnprivileged(config, 0755);
  std::filesystem::create_directory(Home() + "Документы");
  GiveToUnprivileged(Home() + "Документы", 0755);
  test::WriteFileBytes(config + "user-dirs.dirs",
                       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                       "XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n");
  EXPECT_EQ(AsUser({{"XDG_CONFIG_HOME", config}},
                   [&] {
                     return Expect("settings", SettingsFilePath(), config + "trevalo/Trevalo.ini") +
                            Expect("data", DataDirectory(), Home() + "Документы/");
                   }),
            "");

  // A relative XDG_CONFIG_HOME is ignored; a documents folder that is gone, or turned off by
  // naming the home folder, gives the home folder.
  for (const char* entry :
       {"XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n"}) {
    test::WriteFileBytes(Home() + ".config/user-dirs.dirs", entry);
    EXPECT_EQ(AsUser({{"XDG_CONFIG_HOME", "config"}},
                     [&] {
                       return Expect("settings", SettingsFilePath(),
                                     Home() + ".config/trevalo/Trevalo.ini") +
                              Expect("data", DataDirectory(), Home());
                     }),
              "")
        << entry;
  }
}

TEST_F(AppPathsTest, ASettingsFileBesideAReadOnlyExecutableStillWins) {
  test::WriteFileBytes(Bin() + "Trevalo.ini", "[Device]\r\nModelIndex=3\r\n");
  GiveToUnprivileged(Bin() + "Trevalo.ini", 0644);
  GiveToUnprivileged(Bin(), 0555);
  EXPECT_EQ(AsUser({},
                   [&] {
                     return Expect("settings", SettingsFilePath(), Bin() + "Trevalo.ini") +
                            Expect("data", DataDirectory(), Bin());
                   }),
            "");
  EXPECT_FALSE(std::filesystem::exists(Home() + ".config"));
}

}  // namespace
}  // namespace trevalo
