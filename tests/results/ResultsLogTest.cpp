#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <string>

#include "core/Errors.h"
#include "core/FormatSettings.h"
#include "core/ReadingTime.h"
#include "results/DataFile.h"
#include "results/ResultsLog.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"
#include "support/FakeUi.h"
#include "support/ProgramState.h"
#include "support/TempDir.h"

namespace trevalo {
namespace {

using test::FakeUi;
using test::FileExists;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

class ResultsLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramState();
    ReadingTime = LocalTime{2009, 3, 5, 14, 7, 0};
    path = dir.File("results.txt");
    DeviceSettings.DataFileName = path;
  }
  void TearDown() override { ResetDeviceSettings(); }

  TempDir dir;
  std::string path;
  FakeUi ui;
};

TEST_F(ResultsLogTest, FirstRecordCreatesTheFileWithExactlyThatValueLine) {
  ASSERT_FALSE(FileExists(path));
  EXPECT_EQ(AppendDataRecord(ValueLine("0,125", "12,34", "1,54")), AppendResult::Appended);
  EXPECT_EQ(ReadFileBytes(path), "05.03.09 14:07\t0,125\t12,34\t1,54\r\n");
}

TEST_F(ResultsLogTest, ValueLinesAppendAfterWhatIsThereAndFollowTheTimeSeparator) {
  WriteFileBytes(path, "kept\r\n");
  AppendRaised(ValueLine("1234"));
  Format().timeSeparator = '.';
  ReadingTime = LocalTime{2010, 12, 31, 9, 5, 0};
  AppendRaised(ValueLine("0,001", "0,00", "0,00"));
  EXPECT_EQ(ReadFileBytes(path),
            "kept\r\n05.03.09 14:07\t1234\r\n31.12.10 09.05\t0,001\t0,00\t0,00\r\n");
}

TEST_F(ResultsLogTest, TwoTextBlocksInARow) {
  // Windows-1251 bytes of the program's own words go out as they are.
  const std::string first = "\xCF\xE5\xF0\xE5\xE2\xE5\xF1 12.5 kg\r\n";
  AppendRaised(TextBlock(first));
  ReadingTime.minute = 8;
  AppendRaised(TextBlock("second"));
  EXPECT_EQ(ReadFileBytes(path), "\r\n05.03.09 14:07\r\n" + first + "\r\n05.03.09 14:08\r\nsecond");
}

TEST_F(ResultsLogTest, AZeroByteEndsTheRecord) {
  AppendRaised(TextBlock(std::string("before\0after", 12)));
  AppendRaised(TextBlock(std::string("\0hidden", 7)));
  EXPECT_EQ(ReadFileBytes(path), "\r\n05.03.09 14:07\r\nbefore\r\n05.03.09 14:07\r\n");
}

TEST_F(ResultsLogTest, RecordsThatFitAreStagedInTxBufferAndLongerOnesAreWrittenWhole) {
  // 18 + 982 = 1000 characters: the largest record the buffer holds, with its zero after it.
  const std::string fits(982, 'a');
  AppendRaised(TextBlock(fits));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(TxBuffer), 1000), TextBlock(fits));
  EXPECT_EQ(TxBuffer[1000], 0);

  // A full report of 1001 characters makes a 1019-character block; it reaches the file whole
  // and the buffer is not run past.
  std::string report(1001, 'x');
  report[0] = 'A';
  report[1000] = 'Z';
  AppendRaised(TextBlock(report));
  EXPECT_EQ(ReadFileBytes(path), TextBlock(fits) + TextBlock(report));
}

TEST_F(ResultsLogTest, OpenFailuresAreRaisedWithThePath) {
  WriteFileBytes(dir.File("plain"), "x");
  const std::string cases[] = {
      "",                               // no path at all
      dir.File("missing/results.txt"),  // folder that does not exist
      dir.Path(),                       // a directory
      dir.File("plain/results.txt"),    // a parent that is a regular file
  };
  for (const std::string& target : cases) {
    SCOPED_TRACE(target);
    DeviceSettings.DataFileName = target;
    EXPECT_EQ(AppendDataRecord(ValueLine("1")), AppendResult::OpenFailed);
    try {
      AppendRaised(ValueLine("1"));
      ADD_FAILURE() << "no error raised";
    } catch (const EInOutError& e) {
      EXPECT_EQ(std::string(e.what()), "Не удается открыть файл " + target);
    }
    try {
      EnsureDataFile();
      ADD_FAILURE() << "no error raised";
    } catch (const EInOutError& e) {
      EXPECT_EQ(std::string(e.what()), "Не удается открыть файл " + target);
    }
  }
}

// Permission bits, locks, /dev/full and the file-size limit are POSIX; the Windows build has
// its own tests of the same failures (DataFileWin32Test).
#ifndef _WIN32
TEST_F(ResultsLogTest, ReadOnlyFileIsAnOpenFailure) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes through permission bits";
  WriteFileBytes(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(AppendDataRecord(ValueLine("1")), AppendResult::OpenFailed);
  EXPECT_EQ(ReadFileBytes(path), "old");
}

TEST_F(ResultsLogTest, FileHeldByAnotherWriterCannotBeOpened) {
  WriteFileBytes(path, "old");
  const int holder = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  EXPECT_EQ(AppendDataRecord(ValueLine("1")), AppendResult::OpenFailed);
  ::close(holder);
  EXPECT_EQ(AppendDataRecord(ValueLine("1")), AppendResult::Appended);
  EXPECT_EQ(ReadFileBytes(path), "old05.03.09 14:07\t1\r\n");
}

TEST_F(ResultsLogTest, WriteFailureIsRaisedWithThePath) {
  DeviceSettings.DataFileName = "/dev/full";
  EXPECT_EQ(AppendDataRecord(ValueLine("1")), AppendResult::WriteFailed);
  try {
    AppendRaised(ValueLine("1"));
    ADD_FAILURE() << "no error raised";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "Ошибка записи в файл /dev/full");
  }
}

// A file size limit in a child process set up as the program sets itself up: the record that
// crosses the limit is a write failure and leaves no part of itself behind, so the next record
// that fits starts on a line of its own.
TEST_F(ResultsLogTest, RecordCutShortByTheFileSizeLimitIsCutBackAndReported) {
  const std::string before = "05.03.09 14:06\t1234\r\n";  // 22 bytes
  WriteFileBytes(path, before);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KeepRunningPastFileSizeLimit();
    const rlimit small{30, 30};
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(10);
    // 22 + 21 bytes: the kernel takes 8 of them, then refuses the rest.
    if (AppendDataRecord(ValueLine("12345")) != AppendResult::WriteFailed) ::_exit(11);
    if (ReadFileBytes(path) != before) ::_exit(12);
    try {
      AppendRaised(ValueLine("99999"));
      ::_exit(13);
    } catch (const EInOutError& e) {
      if (std::string(e.what()) != "Ошибка записи в файл " + path) ::_exit(14);
    }
    if (AppendDataRecord("7\r\n") != AppendResult::Appended) ::_exit(15);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFileBytes(path), before + "7\r\n");
}
#endif  // _WIN32

TEST_F(ResultsLogTest, EnsureDataFileCreatesEmptyAndLeavesExistingAlone) {
  EnsureDataFile();
  ASSERT_TRUE(FileExists(path));
  EXPECT_EQ(ReadFileBytes(path), "");
  WriteFileBytes(path, "line\r\n");
  EnsureDataFile();
  EXPECT_EQ(ReadFileBytes(path), "line\r\n");
}

TEST_F(ResultsLogTest, CountedFailuresReportEveryTenthOnceWithTheTimerOff) {
  DeviceSettings.DataFileName = dir.File("missing/results.txt");
  ui.timerEnabled = true;
  for (int i = 1; i <= 9; ++i) AppendCounted(TextBlock("r"), ui);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(ui.timerSwitches.empty());
  EXPECT_EQ(FileErrorCount, 9);

  AppendCounted(TextBlock("r"), ui);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0], "Не удается открыть файл " + DeviceSettings.DataFileName);
  EXPECT_EQ(ui.timerOnAtMessage, std::vector<bool>{false});
  EXPECT_EQ(ui.timerSwitches, (std::vector<bool>{false, true}));
  EXPECT_TRUE(ui.timerEnabled);
  EXPECT_EQ(FileErrorCount, 0);

  // The count starts again.
  for (int i = 1; i <= 9; ++i) AppendCounted(TextBlock("r"), ui);
  EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(ResultsLogTest, CountedOpenAndWriteFailuresShareOneCountAndSuccessClearsIt) {
  DeviceSettings.DataFileName = dir.File("missing/results.txt");
  for (int i = 0; i < 5; ++i) AppendCounted(TextBlock("r"), ui);
  EXPECT_EQ(FileErrorCount, 5);
  DeviceSettings.DataFileName = path;
  AppendCounted(TextBlock("ok"), ui);
  EXPECT_EQ(FileErrorCount, 0);
  EXPECT_EQ(ReadFileBytes(path), "\r\n05.03.09 14:07\r\nok");

  DeviceSettings.DataFileName = dir.File("missing/results.txt");
  for (int i = 0; i < 9; ++i) AppendCounted(TextBlock("r"), ui);
  DeviceSettings.DataFileName = "/dev/full";
  AppendCounted(TextBlock("r"), ui);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Ошибка записи в файл /dev/full"});
}

}  // namespace
}  // namespace trevalo
