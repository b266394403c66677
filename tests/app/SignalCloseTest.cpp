// A signal closes the program the orderly way at any moment: with a box open (the start-up
// box included), and inside a command's wait.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <csignal>
#include <filesystem>

#include "AppFixture.h"
#include "app/ErrorBox.h"
#include "app/SignalClose.h"
#include "settings/DeviceSettings.h"

namespace trevalo::test {
namespace {

class SignalCloseTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(InstallCloseOnSignal([] {
      if (Form1 != nullptr) CloseProgram(*Form1);
    }));
    // Real modal boxes: the signal has to end them.
    SetMessageSink({});
  }

  // Raises the signal once a modal box is up, and notes what the box said.
  void SignalWhenABoxIsUp(int signal) {
    QTimer::singleShot(0, [this, signal] { WaitForBoxThenSignal(signal); });
  }
  void WaitForBoxThenSignal(int signal) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      QTimer::singleShot(5, [this, signal] { WaitForBoxThenSignal(signal); });
      return;
    }
    boxTexts_.push_back(box->text().toStdString());
    std::raise(signal);
  }

  std::vector<std::string> boxTexts_;
};

TEST_F(SignalCloseTest, ASignalClosesTheOpenBoxThenTheWindow) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    SetShuttingDown(false);
    boxTexts_.clear();
    std::filesystem::remove(dir_.File("Trevalo.ini"));
    WriteSettings("[Device]\r\nModelIndex=3\r\n");
    TForm1& form = Start();
    ASSERT_TRUE(line_->open);
    line_->failWrite = true;
    SignalWhenABoxIsUp(signal);
    // The tare's write fails: its box is up when the signal comes.
    form.Get<QPushButton>(Control::Button3)->click();
    EXPECT_EQ(boxTexts_, std::vector<std::string>{"Ошибка записи в порт COM1."});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(form.Destroyed());
    EXPECT_FALSE(line_->open);
    EXPECT_NE(SettingsText().find("ModelIndex=3"), std::string::npos);
    form_.reset();
    line_->failWrite = false;
  }
}

TEST_F(SignalCloseTest, ASignalDuringTheStartUpBoxEndsTheProgramBeforeTheWindowShows) {
  WriteSettings("[Device]\r\nModelIndex=5\r\n[Device5]\r\nSerialNum=7\r\n");
  line_->failOpen = true;
  SignalWhenABoxIsUp(SIGTERM);
  TForm1& form = Start();
  EXPECT_EQ(boxTexts_, std::vector<std::string>{"Ошибка инициализации порта COM7."});
  EXPECT_TRUE(form.Destroyed());
  EXPECT_FALSE(form.isVisible()) << "the window is not shown after its close";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Saved as the orderly close saves.
  EXPECT_NE(SettingsText().find("ModelIndex=5"), std::string::npos);
}

TEST_F(SignalCloseTest, ASignalInsideACommandsWaitLetsTheCommandFinishThenCloses) {
  WriteSettings("[Device]\r\nModelIndex=0\r\n");
  TForm1& form = Start();
  line_->written.clear();
  // The information request of model 0 waits 425 ms for its answer.
  QTimer::singleShot(50, [] { std::raise(SIGHUP); });
  form.Get<QPushButton>(Control::Button4)->click();
  EXPECT_EQ(line_->written, std::string("\0\0\x03", 3));
  EXPECT_TRUE(form.Destroyed());
  EXPECT_FALSE(line_->open);
  // No answer came: the command's own box went to standard error, not onto the screen.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_NE(SettingsText().find("[Device0]"), std::string::npos);
}

TEST_F(SignalCloseTest, EveryOpenBoxIsClosedHoweverDeeplyNested) {
  // Boxes open inside boxes, as losses said under a box nobody answered pile up.
  TForm1& form = Start();
  constexpr int kDepth = 40;
  int opened = 0;
  std::function<void()> openOne = [&] {
    if (++opened == kDepth) {
      std::raise(SIGTERM);
      return;
    }
    QTimer::singleShot(0, openOne);
    form.Logic().ShowMessage("Ошибка чтения из порта COM1");
  };
  QTimer::singleShot(0, openOne);
  form.Logic().ShowMessage("Ошибка чтения из порта COM1");
  EXPECT_EQ(opened, kDepth);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(form.Destroyed());
  EXPECT_FALSE(line_->open);
}

}  // namespace
}  // namespace trevalo::test
