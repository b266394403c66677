/*
 * Tests the profile-file reader and writer, along with the integer parser they share, against real
 * files in a fresh temporary folder for each test. The reading tests pin down how sections and
 * keys are found, trimmed, unquoted and cut. The writing tests check that each write edits or
 * appends one key line and keeps every other line. They also check that writes turn all line ends
 * into CRLF, and that failures raise EIniFileException reading "Unable to write to <path>". On
 * POSIX, further tests show that writers are serialized by a lock, that waiting on a held lock is
 * bounded, and that a failed write leaves the old file and no extra entries.
 */
#include "settings/IniFile.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/Errors.h"
#include "support/TempDir.h"

namespace trevalo {
namespace {

using test::FileExists;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// One parser input and its expected result; the default passed is -77, so an expected -77 means
// the text was rejected.
struct IntegerCase {
  const char* text;
  std::int32_t expected;  // with the default -77
};

// The cases cover decimal with an optional sign, limited to the int32 range. Hexadecimal takes a
// 0x, 0X or $ prefix and is read as a 32-bit pattern, so $FFFFFFFF gives -1 and 0x80000000 gives
// INT32_MIN. Leading zeros do not count, so nine-digit $000000010 is 16, while $100000000 needs 33
// bits and fails. Any text the parser cannot consume whole falls back to the default, as "12a", "1
// 2" and "1.5" show.
TEST(ParseProfileInteger, FollowsTheDecimalAndHexadecimalRules) {
  const std::vector<IntegerCase> cases = {
      {"0", 0},
      {"42", 42},
      {"+7", 7},
      {"-4", -4},
      {"007", 7},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", -77},
      {"-2147483649", -77},
      {"99999999999999999999999", -77},
      {"0x10", 16},
      {"0X1f", 31},
      {"$FF", 255},
      {"$ff", 255},
      {"$7FFFFFFF", INT32_MAX},
      {"0x80000000", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"$000000010", 16},
      {"$100000000", -77},
      {"-$10", -16},
      {"", -77},
      {"-", -77},
      {"+", -77},
      {"$", -77},
      {"0x", -77},
      {"x10", -77},
      {"0x1G", -77},
      {"12a", -77},
      {"1 2", -77},
      {"1.5", -77},
      {"--1", -77},
      {"abc", -77},
  };
  for (const IntegerCase& c : cases) {
    // The quoted input is streamed so that a failure names the case that broke.
    EXPECT_EQ(ParseProfileInteger(c.text, -77), c.expected) << '"' << c.text << '"';
  }
}

// Each test gets its own TempDir, and Path() always names test.ini inside it.
class IniFileTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.File("test.ini"); }
  void Put(const std::string& text) { WriteFileBytes(Path(), text); }
  std::string Text() const { return ReadFileBytes(Path()); }

  TempDir dir_;
};

struct StringCase {
  const char* section;
  const char* key;
  // Every lookup passes "<default>", so that string marks a key that was not found.
  std::string expected;  // with the default "<default>"
};

TEST_F(IniFileTest, ReadStringFollowsTheProfileRules) {
  // Orphan lies before any header and cannot be reached. "[ VALUES ]" repeats Values, but only the
  // first matching section is searched, so OnlyInSecond gives the default. Dup is read from its
  // first line. Comment lines start with ';' even when indented. Lf uses a bare LF, and Tail ends
  // the file with no line end.
  Put("Orphan=before any section\r\n"
      "[Values]\r\n"
      "Plain=abc\r\n"
      "Padded=  \t padded value \t \r\n"
      "  Spaced Key  = x\r\n"
      "Double=\"quoted\"\r\n"
      "Single='quoted'\r\n"
      "QuotedBlanks=  \" inner \"  \r\n"
      "Mixed=\"abc'\r\n"
      "Lone=\"\r\n"
      "EmptyQuotes=\"\"\r\n"
      "TwoPairs=\"a\" \"b\"\r\n"
      "Empty=\r\n"
      "Blank=   \r\n"
      "Equals=a=b=c\r\n"
      "Dup=first\r\n"
      "dup=second\r\n"
      "NoEquals\r\n"
      "; Commented=1\r\n"
      "  ;Indented=1\r\n"
      "Lf=lf line\n"
      "Bare=no line end after this section\r\n"
      "[ VALUES ]\r\n"
      "OnlyInSecond=1\r\n"
      "[ Other Section ]\r\n"
      "Key=other\r\n"
      "[Last]\r\n"
      "Tail=no newline");
  const IniFile ini(Path());
  // Names match case-insensitively and with blanks trimmed. Values are trimmed first, and then one
  // pair of quotes is removed only when the first and last characters are the same quote. So Mixed
  // and Lone keep their quotes, TwoPairs loses only the outer pair, and QuotedBlanks keeps the
  // blanks that sat inside the quotes.
  const std::vector<StringCase> cases = {
      {"Values", "Plain", "abc"},
      {"values", "PLAIN", "abc"},
      {" Values ", " Plain ", "abc"},
      {"Values", "Padded", "padded value"},
      {"Values", "Spaced Key", "x"},
      {"Values", "spaced key", "x"},
      {"Values", "Double", "quoted"},
      {"Values", "Single", "quoted"},
      {"Values", "QuotedBlanks", " inner "},
      {"Values", "Mixed", "\"abc'"},
      {"Values", "Lone", "\""},
      {"Values", "EmptyQuotes", ""},
      {"Values", "TwoPairs", "a\" \"b"},
      {"Values", "Empty", ""},
      {"Values", "Blank", ""},
      {"Values", "Equals", "a=b=c"},
      {"Values", "Dup", "first"},
      {"Values", "NoEquals", "<default>"},
      {"Values", "; Commented", "<default>"},
      {"Values", "Commented", "<default>"},
      {"Values", "Indented", "<default>"},
      {"Values", "Lf", "lf line"},
      {"Values", "Bare", "no line end after this section"},
      {"Values", "OnlyInSecond", "<default>"},
      {"Values", "Orphan", "<default>"},
      {"Values", "Missing", "<default>"},
      {"Other Section", "Key", "other"},
      {"other section", "key", "other"},
      {"Last", "Tail", "no newline"},
      {"Missing", "Plain", "<default>"},
  };
  for (const StringCase& c : cases) {
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected)
        << "[" << c.section << "] " << c.key;
  }
}

// The cut at 2047 comes before trimming and unquoting. Exact is 2047 'b' plus three blanks, so the
// cut drops the blanks. quoted2046 is 2048 characters, so the cut drops its closing quote.
// quoted2045 is exactly 2047 characters, so both of its quotes go.
TEST_F(IniFileTest, ValuesAreCutAt2047CharactersBeforeBlanksAndQuotesGo) {
  const std::string long3000(3000, 'a');
  const std::string exact2047(2047, 'b');
  const std::string quoted2046 = "\"" + std::string(2046, 'c') + "\"";
  const std::string quoted2045 = "\"" + std::string(2045, 'd') + "\"";
  Put("[S]\r\nLong=" + long3000 + "\r\nExact=" + exact2047 + "   \r\nQuoted=" + quoted2046 +
      "\r\nFits=" + quoted2045 + "\r\nAfter=still read\r\n");
  const IniFile ini(Path());
  EXPECT_EQ(ini.ReadString("S", "Long", ""), std::string(2047, 'a'));
  EXPECT_EQ(ini.ReadString("S", "Exact", ""), exact2047);
  // The closing quote falls beyond the cut, so the opening one stays.
  EXPECT_EQ(ini.ReadString("S", "Quoted", ""), "\"" + std::string(2046, 'c'));
  EXPECT_EQ(ini.ReadString("S", "Fits", ""), std::string(2045, 'd'));
  // After shows that reading picks up again at the line that follows an overlong one.
  EXPECT_EQ(ini.ReadString("S", "After", ""), "still read");
}

// An empty text value is returned as empty, but integer and boolean reads treat empty as absent.
TEST_F(IniFileTest, EmptyIntegerOrBooleanIsTheDefaultButEmptyTextIsEmpty) {
  Put("[S]\r\nEmpty=\r\nQuotedEmpty=\"\"\r\nTwo=2\r\nMinusOne=-1\r\nZero=0\r\nWord=yes\r\n"
      "Hex=0x10\r\nQuotedNumber=\" 12 \"\r\n");
  const IniFile ini(Path());
  EXPECT_EQ(ini.ReadString("S", "Empty", "dflt"), "");
  EXPECT_EQ(ini.ReadInteger("S", "Empty", 5), 5);
  EXPECT_EQ(ini.ReadInteger("S", "QuotedEmpty", 5), 5);
  EXPECT_EQ(ini.ReadInteger("S", "Hex", 5), 16);
  // Unquoting leaves " 12 ", and the integer read still accepts it, unlike the parser's rejection
  // of "1 2".
  EXPECT_EQ(ini.ReadInteger("S", "QuotedNumber", 5), 12);
  EXPECT_EQ(ini.ReadInteger("S", "Missing", 5), 5);

  struct BoolCase {
    const char* key;
    bool whenDefaultFalse;
    bool whenDefaultTrue;
  };
  // ReadBool gives true for any nonzero integer, including hex and -1, and false for zero. Text
  // that is not a number, an empty value and a missing key all give the default.
  for (const BoolCase& c : std::vector<BoolCase>{{"Empty", false, true},
                                                 {"Two", true, true},
                                                 {"MinusOne", true, true},
                                                 {"Zero", false, false},
                                                 {"Word", false, true},
                                                 {"Hex", true, true},
                                                 {"Missing", false, true}}) {
    EXPECT_EQ(ini.ReadBool("S", c.key, false), c.whenDefaultFalse) << c.key;
    EXPECT_EQ(ini.ReadBool("S", c.key, true), c.whenDefaultTrue) << c.key;
  }
}

// Reading never creates the file.
TEST_F(IniFileTest, MissingFileGivesDefaultsAndCreatesNothing) {
  const IniFile ini(Path());
  EXPECT_EQ(ini.ReadString("S", "K", "d"), "d");
  EXPECT_EQ(ini.ReadInteger("S", "K", -3), -3);
  EXPECT_TRUE(ini.ReadBool("S", "K", true));
  EXPECT_FALSE(FileExists(Path()));

  // A directory where the file should be reads as a missing file.
  std::filesystem::create_directory(Path());
  EXPECT_EQ(ini.ReadString("S", "K", "d"), "d");
}

TEST_F(IniFileTest, GarbageAndBinaryBytesDoNotHideTheKeysAroundThem) {
  std::string garbage;
  // Cycles through byte values so that every byte appears in the file.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 37 + 11) % 256);
  static const char kBinary[] = "\0\0\xFF\xFE]]]===[[[\r\r\n";
  // After the garbage and the binary run of brackets, equals signs and stray CRs, the [After]
  // header must still be recognised.
  Put("[Before]\r\nK=1\r\n" + garbage + std::string(kBinary, sizeof kBinary - 1) +
      "\n\n[After]\r\nK=\xC0\xFF\x01value\r\n=no key\r\nLast=2\r\n[\r\n[]\r\nEnd=3");
  const IniFile ini(Path());
  // The raw high bytes are returned as text, but they are no integer, so the default 0 comes back.
  EXPECT_EQ(ini.ReadInteger("After", "K", 0), 0);
  EXPECT_EQ(ini.ReadString("After", "K", ""), "\xC0\xFF\x01value");
  EXPECT_EQ(ini.ReadInteger("After", "Last", 0), 2);
  // A line starting with '=' stores a value under the empty key name.
  EXPECT_EQ(ini.ReadString("After", "", "d"), "no key");
  // "[" alone is no header; "[]" opens a section with an empty name.
  EXPECT_EQ(ini.ReadInteger("After", "End", 0), 0);
  EXPECT_EQ(ini.ReadInteger("", "End", 0), 3);
  (void)ini.ReadString("Before", "K", "");
  (void)ini.ReadInteger("", "", 0);
}

// A new key goes at the end of its section, and a new section is appended after one blank line.
// Booleans are written as 1 and 0.
TEST_F(IniFileTest, WritingCreatesTheFileAndSectionsWithCrLfLines) {
  IniFile ini(Path());
  ini.WriteString("First", "A", "one");
  EXPECT_EQ(Text(), "[First]\r\nA=one\r\n");
  ini.WriteInteger("First", "B", -12);
  ini.WriteBool("Second", "C", true);
  ini.WriteBool("Second", "D", false);
  ini.WriteString("First", "E", "");
  EXPECT_EQ(Text(), "[First]\r\nA=one\r\nB=-12\r\nE=\r\n\r\n[Second]\r\nC=1\r\nD=0\r\n");
  EXPECT_EQ(ini.ReadInteger("First", "B", 0), -12);
  EXPECT_EQ(ini.ReadString("First", "E", "d"), "");
}

TEST_F(IniFileTest, WritingReplacesInPlaceAndLeavesEverythingElseAlone) {
  Put("; hand-written\n"
      "[one]\n"
      "unknown = kept as it was\n"
      "  value = old  \n"
      "; note inside\n"
      "value=second copy\n"
      "\n"
      "\n"
      "[Other]\n"
      "x=1\n"
      "[ONE]\n"
      "value=duplicate section\n");
  IniFile ini(Path());
  // The first matching line in the first matching section is replaced and written with the
  // caller's spelling, "Value=new". The later "value=second copy" and the duplicate [ONE] section
  // stay as they were.
  ini.WriteString("One", "Value", "new");
  ini.WriteString("one", "Added", "a");
  ini.WriteString("Other", "y", "2");
  ini.WriteString("New", "z", "3");
  // Added=a lands after the section's last key line and before its trailing blank lines. Every LF
  // in the rewritten file becomes CRLF.
  EXPECT_EQ(Text(),
            "; hand-written\r\n"
            "[one]\r\n"
            "unknown = kept as it was\r\n"
            "Value=new\r\n"
            "; note inside\r\n"
            "value=second copy\r\n"
            "Added=a\r\n"
            "\r\n"
            "\r\n"
            "[Other]\r\n"
            "x=1\r\n"
            "y=2\r\n"
            "[ONE]\r\n"
            "value=duplicate section\r\n"
            "\r\n"
            "[New]\r\n"
            "z=3\r\n");
}

// When deleting a key empties its section, the header and the blank line before it are removed
// too, so a write followed by a delete restores the exact bytes.
TEST_F(IniFileTest, DeletingAKeyUndoesItsAdditionAndKeepsTheRest) {
  const std::string before = "[Form]\r\nLeft=10\r\n\r\n[Device]\r\nModelIndex=3\r\n";
  Put(before);
  IniFile ini(Path());
  EXPECT_EQ(ini.ReadValue("Ports", "COM3"), std::nullopt);
  ini.WriteString("Ports", "COM3", "/dev/pts/7");
  EXPECT_EQ(ini.ReadValue("ports", "com3"), "/dev/pts/7");
  ini.DeleteKey("PORTS", "Com3");
  EXPECT_EQ(Text(), before);

  // A section that keeps other keys stays; a missing key or file changes nothing.
  ini.DeleteKey("Form", "Left");
  ini.DeleteKey("Device", "Missing");
  // Deleting Left emptied [Form], so the header and the blank line that followed it were removed
  // as well.
  EXPECT_EQ(Text(), "[Device]\r\nModelIndex=3\r\n");
  ini.WriteString("Device", "SerialNum", "2");
  ini.DeleteKey("Device", "ModelIndex");
  EXPECT_EQ(Text(), "[Device]\r\nSerialNum=2\r\n");
  IniFile missing(dir_.File("none.ini"));
  missing.DeleteKey("Device", "SerialNum");
  EXPECT_FALSE(FileExists(dir_.File("none.ini")));
}

// CR and LF are stripped from a value on write, so the text joins into one line and no key or
// header can begin inside it.
TEST_F(IniFileTest, LineBreaksInAValueCannotPlantKeys) {
  IniFile ini(Path());
  ini.WriteString("S", "Name", "a\r\nInjected=1\n[Evil]\r\nK=2");
  EXPECT_EQ(Text(), "[S]\r\nName=aInjected=1[Evil]K=2\r\n");
  EXPECT_EQ(ini.ReadString("S", "Injected", "none"), "none");
  EXPECT_EQ(ini.ReadString("Evil", "K", "none"), "none");
}

#ifndef _WIN32
// The write reaches the link's target, the link stays a link, and the target's 0640 mode is kept.
TEST_F(IniFileTest, WritingThroughALinkUpdatesItsTargetAndKeepsThePermissions) {
  const std::string target = dir_.File("real.ini");
  WriteFileBytes(target, "[S]\r\nK=old\r\n");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  std::filesystem::create_symlink(target, Path());
  IniFile ini(Path());
  ini.WriteString("S", "K", "new");
  EXPECT_TRUE(std::filesystem::is_symlink(Path()));
  EXPECT_EQ(ReadFileBytes(target), "[S]\r\nK=new\r\n");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}
#endif  // _WIN32

// Lists the names in a folder, so tests can prove that no temporary or lock file was left behind.
std::vector<std::string> DirectoryEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// The write must throw the exact message naming the path; if it returns normally, the test fails.
void ExpectWriteFailure(IniFile& ini) {
  try {
    ini.WriteString("S", "K", "new");
    FAIL() << "no error for " << ini.Path();
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + ini.Path());
  }
}

TEST_F(IniFileTest, WriteFailsWhenAParentComponentIsARegularFile) {
  WriteFileBytes(dir_.File("plain"), "not a directory");
  IniFile ini(dir_.File("plain/sub/test.ini"));
  ExpectWriteFailure(ini);
  // The blocking file is left untouched.
  EXPECT_EQ(ReadFileBytes(dir_.File("plain")), "not a directory");
}

TEST_F(IniFileTest, WriteFailsWhenTheFileIsADirectory) {
  std::filesystem::create_directory(Path());
  IniFile ini(Path());
  ExpectWriteFailure(ini);
  EXPECT_TRUE(std::filesystem::is_directory(Path()));
  // The directory stays, and nothing else appears beside it.
  EXPECT_EQ(DirectoryEntries(dir_.Path()), std::vector<std::string>{"test.ini"});
}

// Two copies of the program saving at the same moment: each write reads the file, changes one
// key and replaces the file, so the writes must not interleave or one copy's keys are lost.
TEST_F(IniFileTest, WritersAtTheSameTimeLoseNoKey) {
  // Each write reads the whole file, changes one key and replaces the file. Each thread sets only
  // its own slot in failed, and the slots are read only after both joins.
  constexpr int kKeys = 60;
  bool failed[2] = {false, false};
  auto writer = [this, &failed](int which) {
    try {
      IniFile ini(Path());
      const std::string prefix = which == 0 ? "A" : "B";
      for (int i = 0; i < kKeys; ++i) ini.WriteInteger("S", prefix + std::to_string(i), i);
    } catch (const EIniFileException&) {
      failed[which] = true;
    }
  };
  std::thread first(writer, 0);
  std::thread second(writer, 1);
  first.join();
  second.join();
  EXPECT_FALSE(failed[0]);
  EXPECT_FALSE(failed[1]);
  const IniFile ini(Path());
  int lost = 0;
  // Counts keys from either writer that are missing or hold a wrong value.
  for (const char* prefix : {"A", "B"}) {
    for (int i = 0; i < kKeys; ++i) {
      if (ini.ReadInteger("S", prefix + std::to_string(i), -1) != i) ++lost;
    }
  }
  EXPECT_EQ(lost, 0);
  // A lone test.ini shows that no temporary or lock file is left over.
  EXPECT_EQ(DirectoryEntries(dir_.Path()), std::vector<std::string>{"test.ini"});
}

// Symbolic links, permission bits and the file-size limit are POSIX; the Windows build tests
// its read-only case in ReplaceFileWin32Test.
#ifndef _WIN32
// Another writer that holds the lock and never lets go delays a write, but does not hang it.
TEST_F(IniFileTest, WriterThatNeverLetsGoDoesNotHangAWrite) {
  // An exclusive flock on the containing folder blocks the writer.
  const int held = ::open(dir_.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const auto start = std::chrono::steady_clock::now();
  // The write completes while the lock is still held, so it goes ahead once its bounded wait runs
  // out. The test expects that wait to last between 1.5 and 10 seconds.
  IniFile(Path()).WriteInteger("S", "K", 5);
  const auto waited = std::chrono::steady_clock::now() - start;
  ::close(held);
  EXPECT_EQ(IniFile(Path()).ReadInteger("S", "K", -1), 5);
  EXPECT_GE(waited, std::chrono::milliseconds(1500));
  EXPECT_LT(waited, std::chrono::seconds(10));
}

// A failure in the middle of writing the new text (here the kernel's file-size limit) leaves
// the old file whole and no temporary file behind.
TEST_F(IniFileTest, FailureWhileWritingLeavesTheOldFileWhole) {
  // More than 200 bytes, so the new text is also larger than the 64-byte limit set below.
  const std::string old = "[S]\r\nK=old\r\n; " + std::string(200, 'x') + "\r\n";
  Put(old);
  IniFile ini(Path());

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // With SIGXFSZ ignored, going past the limit makes the write call fail and surface as an
  // exception instead of ending the process.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool raised = false;
  std::string message;
  try {
    ini.WriteString("S", "K", "new");
  } catch (const EIniFileException& e) {
    raised = true;
    message = e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_TRUE(raised);
  EXPECT_EQ(message, "Unable to write to " + Path());
  EXPECT_EQ(Text(), old);
  EXPECT_EQ(DirectoryEntries(dir_.Path()), std::vector<std::string>{"test.ini"});
}

#endif  // _WIN32

}  // namespace
}  // namespace trevalo
