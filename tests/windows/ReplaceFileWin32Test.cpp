// Writing the settings file on Windows: the new text replaces the old in one step, and a file
// that cannot be replaced stays as it was, with nothing left beside it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "settings/IniFile.h"
#include "settings/ReplaceFile.h"
#include "support/TempDir.h"
#include "windows/Utf8Paths.h"

namespace trevalo {
namespace {

class ReplaceFileWin32Test : public ::testing::Test {
 protected:
  void TearDown() override { ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL); }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  test::TempDir dir;
  std::string path = dir.File("Trevalo.ini");
};

TEST_F(ReplaceFileWin32Test, CreatesAndReplacesWithNothingLeftBeside) {
  ASSERT_TRUE(ReplaceFileContents(path, "[A]\r\nK=1\r\n"));
  EXPECT_EQ(test::ReadFileBytes(path), "[A]\r\nK=1\r\n");
  ASSERT_TRUE(ReplaceFileContents(path, "[B]\r\n"));
  EXPECT_EQ(test::ReadFileBytes(path), "[B]\r\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"Trevalo.ini"});
}

TEST_F(ReplaceFileWin32Test, ReadOnlyFileIsNotReplaced) {
  test::WriteFileBytes(path, "[Form]\r\nLeft=1\r\n");
  ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(ReplaceFileContents(path, "new"));
  IniFile ini(path);
  try {
    ini.WriteInteger("Form", "Left", 2);
    FAIL() << "no error";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
  }
  EXPECT_EQ(test::ReadFileBytes(path), "[Form]\r\nLeft=1\r\n");
  EXPECT_EQ(ini.ReadInteger("Form", "Left", 0), 1);
  EXPECT_EQ(Entries(), std::vector<std::string>{"Trevalo.ini"});
}

// Another program holding the file open without letting it be replaced.
TEST_F(ReplaceFileWin32Test, FileHeldOpenElsewhereStaysAsItWas) {
  test::WriteFileBytes(path, "old");
  HANDLE holder = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ReplaceFileContents(path, "new"));
  ::CloseHandle(holder);
  EXPECT_EQ(test::ReadFileBytes(path), "old");
  EXPECT_EQ(Entries(), std::vector<std::string>{"Trevalo.ini"});
}

// The program's folder may have Cyrillic letters in its name (a user's folder often has).
TEST_F(ReplaceFileWin32Test, SettingsFileInACyrillicFolder) {
  const std::string folder = dir.File("Программы");
  ASSERT_TRUE(test::MakeWideDirectory(folder));
  const std::string ini = folder + "/Trevalo.ini";
  IniFile file(ini);
  file.WriteString("Device0", "DataFileName", folder + "/Результаты.txt");
  file.WriteInteger("Device0", "SerialNum", 12);
  EXPECT_TRUE(test::WideFileExists(ini));
  EXPECT_EQ(IniFile(ini).ReadString("device0", "datafilename", ""), folder + "/Результаты.txt");
  EXPECT_EQ(IniFile(ini).ReadInteger("DEVICE0", "SerialNum", 1), 12);
}

// Another program holding the file open without letting it be read: what cannot be read is
// not replaced by the keys of one save alone.
TEST_F(ReplaceFileWin32Test, FileThatCannotBeReadIsNotReplaced) {
  test::WriteFileBytes(path, "[Ports]\r\nCOM3=x\r\n");
  HANDLE holder = ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  IniFile ini(path);
  std::string message;
  try {
    ini.WriteInteger("Form", "Left", 2);
  } catch (const EIniFileException& e) {
    message = e.what();
  }
  ::CloseHandle(holder);
  EXPECT_EQ(message, "Unable to write to " + path);
  EXPECT_EQ(test::ReadFileBytes(path), "[Ports]\r\nCOM3=x\r\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"Trevalo.ini"});
}

// The replacement takes the old file's attributes (and its access list, which Wine lacks).
TEST_F(ReplaceFileWin32Test, ReplacementKeepsTheAttributes) {
  test::WriteFileBytes(path, "[Form]\r\nLeft=1\r\n");
  ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  IniFile(path).WriteInteger("Form", "Left", 2);
  EXPECT_EQ(IniFile(path).ReadInteger("Form", "Left", 0), 2);
  EXPECT_NE(::GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"Trevalo.ini"});
}

// What a save killed half-way left beside the file goes at the next save; the files of a
// process that still runs, and files of other names, stay.
TEST_F(ReplaceFileWin32Test, LeftoversOfKilledSavesGoButNothingElse) {
  const std::string own = std::to_string(::GetCurrentProcessId());
  // Process ids are multiples of four; this one is none.
  const std::string gone = "4294967290";
  test::WriteFileBytes(path, "[Form]\r\nLeft=1\r\n");
  for (const std::string& name : std::vector<std::string>{
           "Trevalo.ini." + gone + ".0.tmp", "TREVALO.INI." + gone + ".3.TMP",
           "Trevalo.ini." + own + ".9.tmp", "Trevalo.ini.bak", "Other.ini." + gone + ".0.tmp"}) {
    test::WriteFileBytes(dir.File(name), "left over");
  }
  IniFile(path).WriteInteger("Form", "Left", 2);
  std::vector<std::string> expected = {"Other.ini." + gone + ".0.tmp", "Trevalo.ini",
                                       "Trevalo.ini." + own + ".9.tmp", "Trevalo.ini.bak"};
  std::vector<std::string> names = Entries();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected);
}

TEST_F(ReplaceFileWin32Test, DirectoryInTheWayIsNotReplaced) {
  ASSERT_TRUE(std::filesystem::create_directory(path));
  EXPECT_FALSE(ReplaceFileContents(path, "new"));
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(Entries(), std::vector<std::string>{"Trevalo.ini"});
}

}  // namespace
}  // namespace trevalo
