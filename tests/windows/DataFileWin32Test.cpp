// The results file through CreateFileA/WriteFile: held for one append alone, appended at the
// end whatever the file holds, bytes written as they are.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "results/DataFile.h"
#include "results/ResultsLog.h"
#include "settings/DeviceSettings.h"
#include "support/TempDir.h"
#include "windows/Utf8Paths.h"
#include "windows/WineDetect.h"

namespace trevalo {
namespace {

class DataFileWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDeviceSettings();
    DeviceSettings.DataFileName = path;
  }
  void TearDown() override {
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ResetDeviceSettings();
  }
  test::TempDir dir;
  std::string path = dir.File("results.txt");
};

TEST_F(DataFileWin32Test, ReadOnlyFileIsAnOpenFailure) {
  test::WriteFileBytes(path, "old");
  ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  if (test::UnderWine()) {
    HANDLE probe =
        ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
      ::CloseHandle(probe);
      GTEST_SKIP() << "Wine keeps the read-only attribute as the file's write permission bits, "
                      "which root writes through";
    }
  }
  EXPECT_EQ(AppendDataRecord("new"), AppendResult::OpenFailed);
  EXPECT_EQ(test::ReadFileBytes(path), "old");
}

// Another program holding the file open, even one that shares it fully, makes the open fail;
// once it lets go, the record goes in.
TEST_F(DataFileWin32Test, FileHeldByAnotherProgramCannotBeOpened) {
  test::WriteFileBytes(path, "old");
  HANDLE holder = ::CreateFileA(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(AppendDataRecord("new"), AppendResult::OpenFailed);
  ::CloseHandle(holder);
  EXPECT_EQ(AppendDataRecord("new"), AppendResult::Appended);
  EXPECT_EQ(test::ReadFileBytes(path), "oldnew");
}

// While the program holds the file, nobody else opens it, not even to read.
TEST_F(DataFileWin32Test, OpenFileIsSharedWithNobody) {
  DataFile file;
  ASSERT_TRUE(file.OpenAlways(path));
  HANDLE reader = ::CreateFileA(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  if (reader != INVALID_HANDLE_VALUE) ::CloseHandle(reader);
}

// CR LF, a lone LF and bytes above 0x7F go in unchanged, after whatever the file held.
TEST_F(DataFileWin32Test, BytesGoInUnchangedAtTheEnd) {
  test::WriteFileBytes(path, "first\r\n");
  const std::string record = "\r\n05.03.09 14:07\r\n\xCF\xE5\xF0\xE5\xE2\xE5\xF1 \n\x1A end";
  EXPECT_EQ(AppendDataRecord(record), AppendResult::Appended);
  EXPECT_EQ(test::ReadFileBytes(path), "first\r\n" + record);
}

// Both kinds of path separator, as a user may type them.
TEST_F(DataFileWin32Test, BackslashPathsWork) {
  std::string native = path;
  for (char& c : native) {
    if (c == '/') c = '\\';
  }
  DeviceSettings.DataFileName = native;
  EXPECT_EQ(AppendDataRecord("x"), AppendResult::Appended);
  EXPECT_EQ(test::ReadFileBytes(path), "x");
}

// A path with Cyrillic letters, as the window hands it over in UTF-8, names the file as typed.
TEST_F(DataFileWin32Test, CyrillicPathNamesTheFileAsTyped) {
  const std::string folder = dir.File("Весы");
  ASSERT_TRUE(test::MakeWideDirectory(folder));
  DeviceSettings.DataFileName = folder + "/Результаты.txt";
  EXPECT_EQ(AppendDataRecord("x"), AppendResult::Appended);
  EXPECT_EQ(AppendDataRecord("y"), AppendResult::Appended);
  EXPECT_TRUE(test::WideFileExists(DeviceSettings.DataFileName));
  EXPECT_EQ(test::ReadFileBytes(DeviceSettings.DataFileName), "xy");
}

}  // namespace
}  // namespace trevalo
