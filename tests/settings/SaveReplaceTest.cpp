// A save rewrites the settings file once, in one step: a kill at any moment leaves the old file
// or the new one, and what a killed save left beside it goes at the next save.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "SettingsFolder.h"
#include "core/AppPaths.h"
#include "settings/DeviceSettings.h"
#include "settings/FakeSettingsHost.h"
#include "settings/Settings.h"
#include "settings/SettingsFiles.h"
#include "settings/TemporaryName.h"
#include "support/TempDir.h"

namespace trevalo {
namespace {

TEST(TemporaryOwner, TellsTheProgramsOwnTemporaryFilesByTheirName) {
  struct NameCase {
    const char* name;
    std::uint64_t owner;  // for "Trevalo.ini", letter case kept
    std::uint64_t ownerIgnoringCase;
  };
  const std::vector<NameCase> cases = {
      {"Trevalo.ini.4242.0.tmp", 4242, 4242},
      {"Trevalo.ini.1.123456.tmp", 1, 1},
      {"Trevalo.ini.4294967295.7.tmp", 4294967295u, 4294967295u},
      {"TREVALO.INI.77.0.TMP", 0, 77},
      {"Trevalo.ini", 0, 0},
      {"Trevalo.ini.bak", 0, 0},
      {"Trevalo.ini.tmp", 0, 0},
      {"Trevalo.ini..tmp", 0, 0},
      {"Trevalo.ini.4242.tmp", 0, 0},
      {"Trevalo.ini.4242..tmp", 0, 0},
      {"Trevalo.ini..0.tmp", 0, 0},
      {"Trevalo.ini.42x.0.tmp", 0, 0},
      {"Trevalo.ini.42.0.1.tmp", 0, 0},
      {"Trevalo.ini.-42.0.tmp", 0, 0},
      {"Trevalo.ini.42.0.tmp.keep", 0, 0},
      {"Trevalo.ini.99999999999.0.tmp", 0, 0},
      {"Other.ini.42.0.tmp", 0, 0},
      {"xTrevalo.ini.42.0.tmp", 0, 0},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(TemporaryOwner(c.name, "Trevalo.ini", false), c.owner) << c.name;
    EXPECT_EQ(TemporaryOwner(c.name, "Trevalo.ini", true), c.ownerIgnoringCase) << c.name;
  }
  EXPECT_EQ(TemporaryOwner(TemporaryName("Trevalo.ini", 31337, 9), "Trevalo.ini", false), 31337u);
}

#ifndef _WIN32

using test::Entries;

class SaveReplaceTest : public test::SettingsFolderTest {
 protected:
  // Model 1, whose section has the most keys, in one of two states.
  void UseState(int which) {
    ModelIndex = 1;
    DeviceSettings.SerialNum = which == 0 ? 3 : 4;
    DeviceSettings.SerialBaudRate = which == 0 ? kCbr1200 : kCbr9600;
    DeviceSettings.SerialByteSize = which == 0 ? 7 : 8;
    DeviceSettings.SerialParity = which == 0 ? kEvenParity : kNoParity;
    DeviceSettings.SerialStopBits = which == 0 ? kTwoStopBits : kOneStopBit;
    DeviceSettings.DataFileName = which == 0 ? "/data/a.txt" : "/data/b.txt";
    DeviceSettings.DataNeedSaveReq = which == 0;
    DeviceSettings.DataNeedSaveCont = which != 0;
    DeviceSettings.SettingsMode = which == 0 ? kModeRequest : kModeContinuous;
    DeviceSettings.SettingsChkSum = which == 0;
    host_.left = which == 0 ? 10 : 20;
    host_.top = which == 0 ? 30 : 40;
  }
};

// Watched from outside, one save of model 1 (13 keys) puts one new file in place by a rename
// and writes the file itself not at all.
TEST_F(SaveReplaceTest, ASaveReplacesTheFileOnce) {
  Put("[Ports]\r\nCOM3=/dev/ttyUSB0\r\n");
  UseState(1);
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, dir_.Path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
  SaveSettings(-1, host_);

  int renamedOnto = 0, writtenInPlace = 0;
  alignas(inotify_event) char buffer[8192];
  ssize_t n = 0;
  while ((n = ::read(watch, buffer, sizeof buffer)) > 0) {
    for (char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      const std::string name = event->len > 0 ? event->name : "";
      if (name == "Trevalo.ini" && (event->mask & IN_MOVED_TO) != 0) ++renamedOnto;
      if (name == "Trevalo.ini" && (event->mask & IN_CLOSE_WRITE) != 0) ++writtenInPlace;
      at += sizeof(inotify_event) + event->len;
    }
  }
  ::close(watch);
  EXPECT_EQ(renamedOnto, 1);
  EXPECT_EQ(writtenInPlace, 0);
  EXPECT_EQ(Text(),
            "[Ports]\r\nCOM3=/dev/ttyUSB0\r\n\r\n[Form]\r\nLeft=20\r\nTop=40\r\n\r\n[Device]\r\n"
            "ModelIndex=1\r\n\r\n[Device1]\r\nSerialNum=4\r\nDataFileName=/data/b.txt\r\n"
            "DataNeedSaveReq=0\r\nDataNeedSaveCont=1\r\nSerialBaudRate=CBR_9600\r\n"
            "SerialByteSize=8\r\nSerialParity=NOPARITY\r\nSerialStopBits=ONESTOPBIT\r\n"
            "SettingsMode=CONTINUOUS\r\nSettingsChkSum=0\r\n");
  EXPECT_EQ(Entries(dir_.Path()), std::vector<std::string>{"Trevalo.ini"});
}

// A copy of the program saving over and over is killed at moments spread over its saves:
// each time the file is one whole save, never a mix of two.
TEST_F(SaveReplaceTest, KillDuringSavesLeavesTheOldOrTheNewFileWhole) {
  Put("; by hand\r\n[Ports]\r\nCOM1=/dev/pts/9\r\n");
  UseState(1);
  SaveSettings(-1, host_);
  const std::string textB = Text();
  UseState(0);
  SaveSettings(-1, host_);
  const std::string textA = Text();
  ASSERT_NE(textA, textB);

  constexpr int kRounds = 40;
  int leftoversSeen = 0;
  for (int round = 0; round < kRounds; ++round) {
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
      try {
        for (int i = 0;; ++i) {
          UseState(i % 2);
          SaveSettings(-1, host_);
        }
      } catch (...) {
        ::_exit(1);
      }
    }
    // From the first save's start to well inside the loop, in steps of about 0.3 ms: the pause
    // is the moment the kill lands, each round another, not a wait for something.
    std::this_thread::sleep_for(std::chrono::microseconds(300 * round));
    ::kill(saver, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(saver, &status, 0), saver);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving copy stopped by itself in round " << round;
    const std::string text = Text();
    EXPECT_TRUE(text == textA || text == textB) << "round " << round << ":\n" << text;
    leftoversSeen += static_cast<int>(Entries(dir_.Path()).size()) - 1;
  }
  // The next save clears what the killed ones left beside the file.
  UseState(0);
  SaveSettings(-1, host_);
  EXPECT_EQ(Text(), textA);
  EXPECT_EQ(Entries(dir_.Path()), std::vector<std::string>{"Trevalo.ini"});
  RecordProperty("leftovers", leftoversSeen);
}

pid_t FinishedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST_F(SaveReplaceTest, LeftoversOfKilledSavesGoButNothingElse) {
  const std::string dead = std::to_string(FinishedProcess());
  const pid_t runningChild = ::fork();
  ASSERT_GE(runningChild, 0);
  if (runningChild == 0) {
    ::pause();
    ::_exit(0);
  }
  const std::string running = std::to_string(runningChild);
  const std::string own = std::to_string(::getpid());
  const std::vector<std::string> leftovers = {"Trevalo.ini." + dead + ".0.tmp",
                                              "Trevalo.ini." + dead + ".17.tmp"};
  std::vector<std::string> kept = {
      "Trevalo.ini." + running + ".0.tmp",  // a copy that may be saving right now
      "Trevalo.ini." + own + ".5.tmp",      // another thread of this copy
      "Trevalo.ini.bak",
      "Trevalo.ini." + dead + ".tmp",
      "trevalo.ini." + dead + ".0.tmp",
      "Other.ini." + dead + ".0.tmp",
      "Trevalo.ini." + dead + ".0.tmp.keep",
  };
  Put("[Form]\r\nLeft=1\r\n");
  for (const auto& name : leftovers) test::WriteFileBytes(dir_.File(name), "half a save");
  for (const auto& name : kept) test::WriteFileBytes(dir_.File(name), "not a leftover");

  SaveSettings(-1, host_);
  ::kill(runningChild, SIGKILL);
  ::waitpid(runningChild, nullptr, 0);

  kept.push_back("Trevalo.ini");
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Entries(dir_.Path()), kept);
}

#endif  // _WIN32

}  // namespace
}  // namespace trevalo
