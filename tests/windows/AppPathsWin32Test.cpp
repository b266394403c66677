// Where a Windows copy keeps its files: beside the executable unless the installer marked the
// copy as installed, then in the user's application data and Documents; a settings file beside
// the executable wins over the mark. Told by files alone: the folder is writable in every case,
// as Program Files is under Wine.
#include <windows.h>
// clang-format off
#include <shlobj.h>
// clang-format on

#include <gtest/gtest.h>

#include <string>

#include "core/AppPaths.h"
#include "support/TempDir.h"

namespace trevalo {
namespace {

// The shell folder by the older call, to hold the known-folder answer against, in UTF-8.
std::string ShellFolder(int csidl) {
  wchar_t wide[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, wide))) return "";
  char utf8[4 * MAX_PATH] = {};
  ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, nullptr, nullptr);
  return std::string(utf8) + "\\";
}

class AppPathsWin32Test : public ::testing::Test {
 protected:
  void TearDown() override { SetExecutableDirectory(saved_); }
  test::TempDir dir_;
  const std::string saved_ = ExecutableDirectory();
};

TEST_F(AppPathsWin32Test,
       TheInstallersMarkSendsTheFilesToTheUsersFoldersUnlessASettingsFileIsThere) {
  const std::string appData = ShellFolder(CSIDL_APPDATA);
  const std::string documents = ShellFolder(CSIDL_PERSONAL);
  ASSERT_NE(appData, "\\");
  ASSERT_NE(documents, "\\");
  std::string bin = dir_.File("Trevalo");
  ASSERT_TRUE(::CreateDirectoryA(bin.c_str(), nullptr));
  bin += "\\";
  SetExecutableDirectory(bin);

  struct Case {
    bool mark, settings;
    std::string settingsFile, dataFolder;
  };
  const Case cases[] = {
      {false, false, bin + "Trevalo.ini", bin},  // the unpacked zip
      {true, false, appData + "Trevalo\\Trevalo.ini", documents},
      {true, true, bin + "Trevalo.ini", bin},
      {false, true, bin + "Trevalo.ini", bin},
  };
  for (const Case& c : cases) {
    ::DeleteFileA((bin + kInstalledMarkFileName).c_str());
    ::DeleteFileA((bin + "Trevalo.ini").c_str());
    if (c.mark) test::WriteFileBytes(bin + kInstalledMarkFileName, "");
    if (c.settings) test::WriteFileBytes(bin + "Trevalo.ini", "[Device]\r\nModelIndex=3\r\n");
    SCOPED_TRACE(std::string("mark ") + (c.mark ? "on" : "off") + ", settings file " +
                 (c.settings ? "beside" : "none"));
    EXPECT_EQ(FilesBesideExecutable(), c.dataFolder == bin);
    EXPECT_EQ(SettingsFilePath(), c.settingsFile);
    EXPECT_EQ(DataDirectory(), c.dataFolder);
  }
}

}  // namespace
}  // namespace trevalo
