// The link's state in the window: the line on the "COM порт" page, the title, the cause in the
// open error's box, and the reconnect's retries, on the scripted line.
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "AppFixture.h"
#include "app/ErrorBox.h"
#include "app/LinkStatusLine.h"
#include "serial/LinkState.h"

namespace trevalo::test {
namespace {

const PortError kNoPermission{PortErrorKind::kNoPermission, "Permission denied", "/dev/ttyUSB0",
                              13};

class LinkStateTest : public AppTest {
 protected:
  std::string Line() const {
    return form_->Get<LinkStatusLine>(Control::lblLinkState)->text().toStdString();
  }
  std::string Title() const { return form_->windowTitle().toStdString(); }
  // Opens tried, failed ones included.
  long OpenAttempts() const {
    return std::count_if(line_->calls.begin(), line_->calls.end(),
                         [](const std::string& call) { return call.rfind("Open ", 0) == 0; });
  }
  // Lets the window run for ms, whatever happens meanwhile.
  static void RunFor(int ms) {
    AppTest::WaitFor([] { return false; }, ms);
  }
  // Lets the window run until condition holds or ms have passed; the milliseconds it took, or
  // -1 when it never held. (AppTest::WaitFor tells only whether it held.)
  static qint64 MillisecondsUntil(const std::function<bool()>& condition, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
      if (clock.elapsed() > ms) return -1;
      RunFor(5);
    }
    return clock.elapsed();
  }
};

TEST_F(LinkStateTest, TheLineSitsBelowTheLineSettingsAndTakesADescription) {
  TForm1& form = Start();
  const LinkStatusLine* line = form.Get<LinkStatusLine>(Control::lblLinkState);
  EXPECT_EQ(line->parentWidget(), form.Get<QWidget>(Control::TabSheet3));
  EXPECT_EQ(line->objectName().toStdString(), "lblLinkState");
  EXPECT_GT(line->geometry().top(), form.Get<QFrame>(Control::Bevel4)->geometry().bottom());
  EXPECT_LE(line->geometry().right(), form.Get<QFrame>(Control::Bevel4)->geometry().right());
  const std::string com1 = DeviceBehindPort(1);
  const std::string com3 = DeviceBehindPort(3);
  // The fixture's machine has no serial devices, whatever the fake line says.
  EXPECT_EQ(Line(), "COM1: " + com1 + " (нет устройства)\nподключено");
  EXPECT_EQ(Title(), "Trevalo1401");

  std::vector<std::string> asked;
  form.Logic().SetDescriber([&asked](const std::string& device) {
    asked.push_back(device);
    return std::string("FT232R USB UART");
  });
  EXPECT_EQ(Line(), "COM1: " + com1 + " (FT232R USB UART)\nподключено");
  Pick(form.Get<QComboBox>(Control::cmbCOM), 2);
  EXPECT_EQ(Line(), "COM3: " + com3 + " (FT232R USB UART)\nподключено");
  EXPECT_EQ(asked, (std::vector<std::string>{com1, com3})) << "asked once a device";
  // The tip has all the rows, and last where the settings file is.
  EXPECT_EQ(line->toolTip().toStdString(), "COM3: " + com3 + " (FT232R USB UART)\nподключено\n" +
                                               "Файл настроек: " + dir_.File("Trevalo.ini"));
}

TEST_F(LinkStateTest, TheOpenErrorBoxSaysWhyBelowItsText) {
  SetMessageSink({});
  line_->failOpen = true;
  line_->failure = kNoPermission;
  std::string text, detail, title;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    text = box->text().toStdString();
    detail = box->informativeText().toStdString();
    title = box->windowTitle().toStdString();
    box->button(QMessageBox::Ok)->click();
  });
  Start();
  EXPECT_EQ(text, "Ошибка инициализации порта COM1.");
  EXPECT_EQ(detail, PortErrorDetail(kNoPermission));
  EXPECT_EQ(title, "Trevalo1401") << "boxes keep the program's title";
  EXPECT_EQ(Title(), "Trevalo1401 — COM1: нет связи");
  EXPECT_EQ(Line(),
            "COM1: /dev/ttyUSB0 (нет устройства)\nнет связи — повторное подключение…\nнет "
            "доступа (добавьте "
            "пользователя в группу dialout)");
}

TEST_F(LinkStateTest, AFailedStartUpOpenIsRetriedAboutOnceASecondUntilItSucceeds) {
  WriteSettings("[Device]\r\nModelIndex=3\r\n");
  line_->failOpen = true;
  line_->failure = {PortErrorKind::kNotFound, "No such file or directory", "/dev/ttyUSB0", 2};
  TForm1& form = Start();
  ASSERT_EQ(messages_, std::vector<std::string>{"Ошибка инициализации порта COM1."});
  const long opens = OpenAttempts();
  // Quiet retries, none sooner than the second.
  EXPECT_GE(MillisecondsUntil([&] { return OpenAttempts() > opens; }, 5000), 900);
  EXPECT_GE(MillisecondsUntil([&] { return OpenAttempts() > opens + 1; }, 5000), 900);
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_FALSE(form.Timer(FormTimer::kPolling)->isActive());

  line_->failOpen = false;
  line_->written.clear();
  ASSERT_TRUE(WaitFor([&] { return line_->open; }, 5000));
  // As at start-up: the window arranged for the model, the stored price asked for, polling on.
  EXPECT_EQ(form.Get<QPushButton>(Control::Button1)->text().toStdString(), "Передача цены");
  EXPECT_EQ(line_->written, std::string("\0\0\x03", 3));
  EXPECT_TRUE(form.Timer(FormTimer::kPolling)->isActive());
  EXPECT_EQ(Title(), "Trevalo1401");
  // Connected: no more opens.
  const long connectedOpens = OpenAttempts();
  RunFor(1500);
  EXPECT_EQ(OpenAttempts(), connectedOpens);
}

TEST_F(LinkStateTest, PickingAnotherPortEndsTheOldRetriesAndStartsFromThatOpen) {
  line_->failOpen = true;
  Start();
  Pick(form_->Get<QComboBox>(Control::cmbCOM), 4);
  EXPECT_EQ(messages_.back(), "Ошибка инициализации порта COM5.");
  EXPECT_EQ(Title(), "Trevalo1401 — COM5: нет связи");
  line_->failOpen = false;
  ASSERT_TRUE(WaitFor([&] { return line_->open; }, 5000));
  EXPECT_EQ(line_->openedPath, "//./COM5");
}

TEST_F(LinkStateTest, TheLossBoxGoesByItselfWhenTheLinkReturns) {
  // Nobody answers the box: once the device is back the reconnect takes it up, and the box
  // about the loss closes by itself.
  SetMessageSink({});
  WriteSettings("[Device]\r\nModelIndex=5\r\n");
  TForm1& form = Start();
  ASSERT_TRUE(form.Timer(FormTimer::kPolling)->isActive());
  line_->failure = {PortErrorKind::kHungUp, "Input/output error", "", 5};
  line_->failRead = true;
  QString boxText;
  std::function<void()> watch = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      if (boxText.isEmpty()) QTimer::singleShot(10, watch);
      return;
    }
    boxText = box->text();
    if (!line_->open && line_->failRead) line_->failRead = false;  // the device is back
    QTimer::singleShot(10, watch);
  };
  QTimer::singleShot(0, watch);
  const qint64 took = MillisecondsUntil(
      [&] {
        return !boxText.isEmpty() && line_->open && QApplication::activeModalWidget() == nullptr;
      },
      8000);
  EXPECT_GE(took, 0);
  EXPECT_EQ(boxText, QString::fromUtf8("Ошибка чтения из порта COM1"));
  RunFor(300);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(line_->open);
  EXPECT_TRUE(form.Timer(FormTimer::kPolling)->isActive());
  EXPECT_EQ(Title(), "Trevalo1401");
}

TEST_F(LinkStateTest, ARetryThatLosesTheDeviceAgainStillLeavesRoomForTheNext) {
  SetMessageSink({});
  WriteSettings("[Device]\r\nModelIndex=3\r\n");
  Start();
  const PortError gone{PortErrorKind::kHungUp, "Input/output error", "", 5};
  line_->failure = gone;
  line_->failRead = true;
  // Back, but gone again as soon as the program asks for the stored price: the retry's own
  // read fails and its box stays open. Back for good after that.
  int priceRequests = 0;
  line_->onWrite = [&](FakeLine& line, const std::string& written) {
    if (written != std::string("\0\0\x03", 3)) return;
    line.failRead = ++priceRequests == 1;
  };
  std::vector<std::string> boxes;
  std::function<void()> watch = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != nullptr && (boxes.empty() || boxes.back() != box->objectName().toStdString())) {
      box->setObjectName(QString::number(boxes.size()));
      boxes.push_back(box->objectName().toStdString());
      if (boxes.size() == 1) line_->failRead = false;  // back after the first loss
    }
    if (priceRequests >= 2 && line_->open) {
      while (auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        open->button(QMessageBox::Ok)->click();
        RunFor(20);
      }
      return;
    }
    QTimer::singleShot(10, watch);
  };
  QTimer::singleShot(0, watch);
  EXPECT_TRUE(WaitFor([&] { return priceRequests >= 2 && line_->open; }, 10000));
  EXPECT_EQ(boxes.size(), 2u) << "the loss, then the retry's failed read";
  RunFor(200);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(CurrentLinkStatus().condition, LinkCondition::kConnected);
}

}  // namespace
}  // namespace trevalo::test
