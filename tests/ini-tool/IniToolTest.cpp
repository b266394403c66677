#include "IniTool.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace trevalo {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome RunTool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunIniTool(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(IniTool, ReadsKeysByTheProgramsRules) {
  TempDir dir;
  const std::string file = dir.File("Trevalo.ini");
  WriteFileBytes(file, "[Device]\r\nModelIndex=0x3\r\n[device3]\r\nSerialNum = ' 7 '\r\nBad=x\r\n");

  EXPECT_EQ(RunTool({"get", file, "DEVICE3", "serialnum"}).out, " 7 \n");
  EXPECT_EQ(RunTool({"get-int", file, "Device", "ModelIndex", "0"}).out, "3\n");
  EXPECT_EQ(RunTool({"get-int", file, "Device3", "Bad", "-1"}).out, "-1\n");
  EXPECT_EQ(RunTool({"get-int", dir.File("none.ini"), "Device", "ModelIndex", "0"}).out, "0\n");
  const Outcome missing = RunTool({"get", file, "Ports", "COM3"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
}

TEST(IniTool, SetThenDeleteLeavesTheFileAsItWas) {
  TempDir dir;
  const std::string file = dir.File("Trevalo.ini");
  const std::string before = "[Device]\r\nModelIndex=3\r\n";
  WriteFileBytes(file, before);

  EXPECT_EQ(RunTool({"set", file, "Ports", "COM4", "/dev/pts/9"}).status, 0);
  EXPECT_EQ(ReadFileBytes(file), before + "\r\n[Ports]\r\nCOM4=/dev/pts/9\r\n");
  EXPECT_EQ(RunTool({"get", file, "ports", "com4"}).out, "/dev/pts/9\n");
  EXPECT_EQ(RunTool({"delete", file, "Ports", "COM4"}).status, 0);
  EXPECT_EQ(ReadFileBytes(file), before);
}

TEST(IniTool, WrongWordsAndFailedWritesAreReported) {
  TempDir dir;
  const std::string file = dir.File("Trevalo.ini");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {},
           {"get", file, "Device"},
           {"set", file, "Device", "Key"},
           {"get-int", file, "Device", "Key", "zero"},
           {"remove", file, "Device", "Key"},
       }) {
    const Outcome outcome = RunTool(args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("usage: trevalo-ini"), std::string::npos);
  }

  // The settings file's own error text, when its folder is a regular file.
  WriteFileBytes(dir.File("plain"), "");
  const std::string unwritable = dir.File("plain") + "/Trevalo.ini";
  const Outcome failed = RunTool({"set", unwritable, "Device", "ModelIndex", "1"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "trevalo-ini: Unable to write to " + unwritable + "\n");
}

// The manual page is made from the help text, which must go to standard output with status 0.
TEST(IniTool, HelpGoesToStandardOutput) {
  for (const char* option : {"--help", "-h"}) {
    const Outcome help = RunTool({option});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: trevalo-ini get FILE SECTION KEY\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("  or:  trevalo-ini delete FILE SECTION KEY\n"), std::string::npos);
  }
  EXPECT_EQ(RunTool({"--help", "extra"}).status, 2);
}

}  // namespace
}  // namespace trevalo
