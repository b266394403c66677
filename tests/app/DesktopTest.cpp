// The program itself on a display of its own (Xvfb), as a user or the desktop session meets
// it: the close button, a signal while the start-up box waits for an OK nobody will give.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "AppFixture.h"
#include "VirtualDisplay.h"
#include "support/PseudoTerminal.h"

namespace trevalo::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class DesktopTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(display_.Ok()) << "Xvfb did not start (Debian package xvfb)";
    // A copy of the program beside its own settings file.
    program_ = dir_.File("trevalo");
    std::filesystem::copy_file(TREVALO_PROGRAM, program_);
  }
  void TearDown() override {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    AppTest::TearDown();
  }

  void StartProgram() {
    std::vector<std::string> variables = {"DISPLAY=" + display_.Name(), "QT_QPA_PLATFORM=xcb"};
    for (char** v = environ; *v != nullptr; ++v) {
      const std::string variable = *v;
      if (variable.rfind("DISPLAY=", 0) != 0 && variable.rfind("QT_QPA_PLATFORM=", 0) != 0) {
        variables.push_back(variable);
      }
    }
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    char* const arguments[] = {program_.data(), nullptr};
    ASSERT_EQ(
        ::posix_spawn(&child_, program_.c_str(), nullptr, nullptr, arguments, environment.data()),
        0);
  }

  // The exit status once the program has ended, within a generous bound; -1 if it runs on.
  int ExitStatus(std::chrono::milliseconds wait = seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + wait;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      const pid_t ended = ::waitpid(child_, &status, WNOHANG);
      if (ended == child_) {
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(milliseconds(20));
    }
    return -1;
  }

  VirtualDisplay display_;
  std::string program_;
  pid_t child_ = -1;
};

TEST_F(DesktopTest, TheCloseButtonEndsTheProgramTheOrderlyWay) {
  PseudoTerminal scale;
  WriteSettings("[Device]\r\nModelIndex=0\r\n[Ports]\r\nCOM1=" + scale.Path() + "\r\n");
  StartProgram();
  // The start-up asks the scale for its price, then the window shows.
  EXPECT_EQ(scale.Receive(3, seconds(20)), std::string("\0\0\x03", 3));
  const unsigned long window = display_.WaitForTitle("Trevalo1401", seconds(20));
  ASSERT_NE(window, 0u);
  display_.PressCloseButton(window);
  EXPECT_EQ(ExitStatus(), 0);
  EXPECT_NE(SettingsText().find("[Device0]"), std::string::npos);
}

TEST_F(DesktopTest, ATermSignalEndsTheStartUpBoxThatNobodyAnswers) {
  WriteSettings("[Device]\r\nModelIndex=3\r\n[Device3]\r\nSerialNum=2\r\n[Ports]\r\nCOM2=" +
                dir_.File("no-such-device") + "\r\n");
  StartProgram();
  // The open error's box comes before the window; it is the only window shown.
  ASSERT_NE(display_.WaitForTitle("Trevalo1401", seconds(20)), 0u);
  EXPECT_EQ(display_.ShownWindows().size(), 1u);
  ::kill(child_, SIGTERM);
  EXPECT_EQ(ExitStatus(), 0);
  EXPECT_NE(SettingsText().find("ModelIndex=3"), std::string::npos);
}

TEST_F(DesktopTest, TheTitleSaysTheLinkIsDownUntilTheDeviceAppears) {
  const std::string link = dir_.File("scale-link");
  WriteSettings("[Device]\r\nModelIndex=0\r\n[Ports]\r\nCOM1=" + link + "\r\n");
  StartProgram();
  // The start-up box, closed from its own close button; then the window.
  const unsigned long box = display_.WaitForTitle("Trevalo1401", seconds(20));
  ASSERT_NE(box, 0u);
  display_.PressCloseButton(box);
  const unsigned long window = display_.WaitForTitle("Trevalo1401 — COM1: нет связи", seconds(20));
  ASSERT_NE(window, 0u);

  // The device appears: the program takes it up by itself and asks for the stored price.
  PseudoTerminal scale;
  std::filesystem::create_symlink(scale.Path(), link);
  EXPECT_EQ(scale.Receive(3, seconds(20)), std::string("\0\0\x03", 3));
  EXPECT_EQ(display_.WaitForTitle("Trevalo1401", seconds(20)), window);

  display_.PressCloseButton(window);
  EXPECT_EQ(ExitStatus(), 0);
}

}  // namespace
}  // namespace trevalo::test
