// The window on a real pseudo-terminal, and closing it by a signal.
#include <QLineEdit>
#include <QPushButton>
#include <csignal>
#include <filesystem>

#include "AppFixture.h"
#include "app/SignalClose.h"
#include "serial/Link.h"
#include "support/PseudoTerminal.h"
#include "settings/DeviceSettings.h"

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
  EXPECT_EQ(form.Edit2->text().toStdString(), "0,00");

  form.Button3->click();
  EXPECT_EQ(scale.Receive(3), std::string("\0\0\x01", 3));

  // Another program's port: the open fails and says which port.
  Pick(form.cmbCOM, 7);
  EXPECT_EQ(messages_, std::vector<std::string>{"Ошибка инициализации порта COM8."});
  Pick(form.cmbCOM, 3);
  form.Button3->click();
  EXPECT_EQ(scale.Receive(3), std::string("\0\0\x01", 3));
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(SystemTest, TermAndInterruptSignalsCloseTheWindowTheOrderlyWay) {
  ASSERT_TRUE(InstallCloseOnSignal([] {
    if (Form1 != nullptr) Form1->close();
  }));
  line_ = InstallFakeSerial();
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    std::filesystem::remove(dir_.File("Trevalo.ini"));
    TForm1& form = Start();
    ASSERT_TRUE(line_->open);
    std::raise(signal);
    for (int i = 0; i < 200 && !form.Destroyed(); ++i) Spin(5);
    EXPECT_TRUE(form.Destroyed());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(line_->open);
    EXPECT_NE(SettingsText().find("[Device0]"), std::string::npos);
    form_.reset();
  }
}

}  // namespace
}  // namespace trevalo::test
