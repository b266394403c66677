// The program itself, copied into a folder its user may not write, started from a clean home
// folder: it keeps its settings in ~/.config/trevalo/, unless a settings file is already
// beside it. Runs as an unprivileged user (root writes anywhere) with the offscreen platform.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/PseudoTerminal.h"
#include "support/TempDir.h"

namespace trevalo::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Whether the process has its own handler for SIGTERM: the program takes over its signals once
// the window exists, so that a SIGTERM after it closes the window the orderly way.
bool CatchesTerm(pid_t process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) == 0) {
      return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1) & 1) != 0;
    }
  }
  return false;
}

class ProgramFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
    fs::create_directory(Bin());
    fs::copy_file(TREVALO_PROGRAM, Bin() + "trevalo");
    fs::create_directory(Home());
    GiveToUnprivileged(Home(), 0755);
  }
  void TearDown() override { fs::permissions(Bin(), fs::perms::owner_all); }

  std::string Bin() const { return dir_.File("bin/"); }
  std::string Home() const { return dir_.File("home/"); }

  // In a child as the unprivileged user: starts the program with a clean environment of its
  // own, waits until it catches SIGTERM and ready() holds, ends it by SIGTERM (the orderly close
  // saves the settings) and reports what went wrong, "" for nothing.
  std::string RunProgram(const std::function<bool()>& ready) {
    return RunInChild(
        [&]() -> std::string {
          const std::string program = Bin() + "trevalo";
          // Qt's runtime folder too is the user's own, not one left in /tmp.
          const std::string runtime = Home() + ".runtime";
          if (::mkdir(runtime.c_str(), 0700) != 0 && errno != EEXIST) return "no runtime folder";
          const std::vector<std::string> environment = {"HOME=" + Home(), "PATH=/usr/bin:/bin",
                                                        "QT_QPA_PLATFORM=offscreen", "LANG=C.UTF-8",
                                                        "XDG_RUNTIME_DIR=" + runtime};
          std::vector<char*> envp;
          for (const std::string& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
          envp.push_back(nullptr);
          char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
          pid_t child = 0;
          if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, envp.data()) !=
              0) {
            return "the program did not start";
          }
          const auto giveUp = Clock::now() + std::chrono::seconds(60);
          int status = 0;
          while (!CatchesTerm(child) || !ready()) {
            if (::waitpid(child, &status, WNOHANG) == child) return "the program ended on its own";
            if (Clock::now() > giveUp) {
              ::kill(child, SIGKILL);
              ::waitpid(child, &status, 0);
              return "the program never got ready";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
          ::kill(child, SIGTERM);
          if (::waitpid(child, &status, 0) != child) return "no exit status";
          if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            return "exit status " + std::to_string(status);
          }
          return "";
        },
        true, std::chrono::seconds(90));
  }

  TempDir dir_;
};

TEST_F(ProgramFoldersTest, FromACleanHomeTheSettingsGoToTheUsersConfigFolder) {
  GiveToUnprivileged(Bin(), 0555);
  const std::string settings = Home() + ".config/trevalo/Trevalo.ini";
  // The settings folder is made by the first write, the save at the close; the port of the
  // defaults leads nowhere here, and its box stays open until the SIGTERM.
  EXPECT_EQ(RunProgram([] { return true; }), "");
  const std::string saved = ReadFileBytes(settings);
  EXPECT_NE(saved.find("[Device0]"), std::string::npos) << saved;
  EXPECT_NE(saved.find("DataFileName=" + Home() + "Mettler_toledo_tiger_15.txt\r\n"),
            std::string::npos)
      << saved;
  std::vector<std::string> besideProgram;
  for (const auto& entry : fs::directory_iterator(Bin())) {
    besideProgram.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(besideProgram, std::vector<std::string>{"trevalo"});
}

TEST_F(ProgramFoldersTest, ASettingsFileBesideTheProgramIsStillUsed) {
  PseudoTerminal scale;
  GiveToUnprivileged(scale.Path(), 0666);
  const std::string settings = Bin() + "Trevalo.ini";
  WriteFileBytes(settings, "[Device]\r\nModelIndex=0\r\n[Ports]\r\nCOM1=" + scale.Path() + "\r\n");
  GiveToUnprivileged(settings, 0644);
  GiveToUnprivileged(Bin(), 0555);
  // Only this file maps COM1 to the pseudo-terminal: the start-up's price request on it shows
  // the file was read.
  EXPECT_EQ(RunProgram([&] {
              return scale.Receive(3, std::chrono::milliseconds(100)) == std::string("\0\0\x03", 3);
            }),
            "");
  EXPECT_NE(ReadFileBytes(settings).find("[Device0]"), std::string::npos);
  EXPECT_FALSE(fs::exists(Home() + ".config/trevalo"));
}

}  // namespace
}  // namespace trevalo::test
