// The window on a real pseudo-terminal, closing it by a signal, and the program as started.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "AppFixture.h"
#include "app/SignalClose.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"
#include "support/PseudoTerminal.h"

namespace trevalo::test {
namespace {

class SystemTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    UninstallFakeSerial();  // the platform's own backend
  }
};

TEST_F(SystemTest, ThePortOfTheSettingsIsAPseudoTerminal) {
  PseudoTerminal scale;
  WriteSettings("[Device]\r\nModelIndex=0\r\n[Device0]\r\nSerialNum=4\r\n[Ports]\r\nCOM4=" +
                scale.Path() + "\r\n");
  TForm1& form = Start();
  EXPECT_TRUE(messages_.empty());
  // The start-up price read went out on the line (no answer: the price shows zero).
  EXPECT_EQ(scale.Receive(3), std::string("\0\0\x03", 3));
  EXPECT_EQ(form.Get<QLineEdit>(Control::Edit2)->text().toStdString(), "0,00");

  form.Get<QPushButton>(Control::Button3)->click();
  EXPECT_EQ(scale.Receive(3), std::string("\0\0\x01", 3));

  // Another program's port: the open fails and says which port.
  Pick(form.Get<QComboBox>(Control::cmbCOM), 7);
  EXPECT_EQ(messages_, std::vector<std::string>{"Ошибка инициализации порта COM8."});
  Pick(form.Get<QComboBox>(Control::cmbCOM), 3);
  form.Get<QPushButton>(Control::Button3)->click();
  EXPECT_EQ(scale.Receive(3), std::string("\0\0\x01", 3));
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(SystemTest, TermInterruptAndHangUpSignalsCloseTheWindowTheOrderlyWay) {
  ASSERT_TRUE(InstallCloseOnSignal([] {
    if (Form1 != nullptr) Form1->close();
  }));
  line_ = InstallFakeSerial();
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    std::filesystem::remove(dir_.File("Trevalo.ini"));
    TForm1& form = Start();
    ASSERT_TRUE(line_->open);
    std::raise(signal);
    WaitFor([&form] { return form.Destroyed(); });
    EXPECT_TRUE(form.Destroyed());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(line_->open);
    EXPECT_NE(SettingsText().find("[Device0]"), std::string::npos);
    form_.reset();
  }
}

// The program has no command line: an option that Qt itself would act on (here a window
// platform that does not exist, which would end the program at once) changes nothing.
TEST_F(SystemTest, TheProgramTakesNoCommandLine) {
  PseudoTerminal scale;
  // A copy of the program beside its own settings file, its port led to the pseudo-terminal.
  const std::string program = dir_.File("trevalo");
  std::filesystem::copy_file(TREVALO_PROGRAM, program);
  WriteSettings("[Device]\r\nModelIndex=0\r\n[Ports]\r\nCOM1=" + scale.Path() + "\r\n");
  char* const arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>("-platform"),
                             const_cast<char*>("no-such-platform"), nullptr};
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ), 0);

  // The start-up asks the scale for its price: the window is up, its signal handling too.
  const std::string request = scale.Receive(3, std::chrono::seconds(20));
  int status = 0;
  const pid_t ended = ::waitpid(child, &status, WNOHANG);
  EXPECT_EQ(request, std::string("\0\0\x03", 3));
  EXPECT_EQ(ended, 0) << "the program ended on its own, status " << status;
  if (ended == 0) {
    // The orderly close saves the settings beside the program.
    ::kill(child, SIGTERM);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(SettingsText().find("[Device0]"), std::string::npos);
  }
}

// The signals a process ignores and catches, from /proc/<pid>/status: "SigIgn" or "SigCgt".
std::uint64_t SignalMask(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0)
      return std::stoull(line.substr(field.size() + 1), nullptr, 16);
  }
  return 0;
}

// Started with SIGHUP ignored (nohup), the program keeps it ignored and outlives its terminal;
// started plainly, a hang-up closes it the orderly way.
TEST_F(SystemTest, AHangUpIgnoredAtTheStartStaysIgnored) {
  const std::string program = dir_.File("trevalo");
  std::filesystem::copy_file(TREVALO_PROGRAM, program);
  char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::uint64_t hangUp = std::uint64_t{1} << (SIGHUP - 1);
  for (const bool ignored : {true, false}) {
    SCOPED_TRACE(ignored ? "started by nohup" : "started plainly");
    PseudoTerminal scale;
    WriteSettings("[Device]\r\nModelIndex=0\r\n[Ports]\r\nCOM1=" + scale.Path() + "\r\n");
    // The disposition the child starts with is the parent's own at the spawn.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = ignored ? SIG_IGN : SIG_DFL;
    ::sigaction(SIGHUP, &ignore, &previous);
    pid_t child = 0;
    const int spawned =
        ::posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ);
    ::sigaction(SIGHUP, &previous, nullptr);
    ASSERT_EQ(spawned, 0);

    // The start-up asks the scale for its price: the signal handling is in place by then.
    EXPECT_EQ(scale.Receive(3, std::chrono::seconds(20)), std::string("\0\0\x03", 3));
    EXPECT_EQ((SignalMask(child, "SigIgn") & hangUp) != 0, ignored);
    EXPECT_EQ((SignalMask(child, "SigCgt") & hangUp) != 0, !ignored);
    EXPECT_NE(SignalMask(child, "SigCgt") & (std::uint64_t{1} << (SIGTERM - 1)), 0u);

    ::kill(child, SIGHUP);
    if (ignored) {
      int status = 0;
      EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "ended by the ignored hang-up";
      ::kill(child, SIGTERM);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(SettingsText().find("[Device0]"), std::string::npos);
  }
}

}  // namespace
}  // namespace trevalo::test
