// The command buttons, the Enter key of the price field, the start-up price read and the
// polling tick, through the real window.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "AppFixture.h"
#include "app/Clock.h"
#include "serial/Link.h"

namespace trevalo::test {
namespace {

constexpr const char* kRecord = "521000432100451000";  // 0.125 kg, 12.34, 1.54
const std::string kDataRequest("\0\0\x03", 3);
const std::string kTare("\0\0\x01", 3);

std::string PriceFrame(const char* digits) {
  return std::string("\0\0\x02", 3) + digits;
}

class CommandsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    SetLocalClock([] { return LocalTime{2009, 3, 5, 14, 7, 0}; });
    // The scale answers every data request with one record.
    line_->onWrite = [](FakeLine& line, const std::string& written) {
      if (written == kDataRequest) line.Arrive(kRecord);
    };
  }
};

TEST_F(CommandsTest, StartUpShowsThePriceTheScaleHolds) {
  TForm1& form = Start();
  EXPECT_EQ(line_->written, kDataRequest);
  EXPECT_EQ(form.Get<QLineEdit>(Control::Edit2)->text().toStdString(), "12,34");
  EXPECT_EQ(form.Get<QLineEdit>(Control::Edit1)->text().toStdString(), "0,000");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(CommandsTest, EnterInThePriceFieldTransfersThePrice) {
  TForm1& form = Start();
  line_->written.clear();
  QSignalSpy returns(form.Get<QLineEdit>(Control::Edit2), &QLineEdit::returnPressed);
  form.Get<QLineEdit>(Control::Edit2)->clear();
  form.Get<QLineEdit>(Control::Edit2)->setFocus();
  QTest::keyClicks(form.Get<QLineEdit>(Control::Edit2), "12,5");
  EXPECT_TRUE(line_->written.empty());

  QTest::keyClick(form.Get<QLineEdit>(Control::Edit2), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(line_->written, PriceFrame("052100"));
  EXPECT_EQ(form.Get<QLineEdit>(Control::Edit2)->text().toStdString(), "12,50");
  EXPECT_EQ(form.Get<QLineEdit>(Control::Edit1)->text().toStdString(), "0,000");
  EXPECT_EQ(returns.count(), 1);  // the key went on to the field

  // The keypad's Enter, with Ctrl and Alt, does the same.
  line_->written.clear();
  QTest::keyClick(form.Get<QLineEdit>(Control::Edit2), Qt::Key_Enter,
                  Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(line_->written, PriceFrame("052100"));

  // Other keys only edit.
  line_->written.clear();
  QTest::keyClick(form.Get<QLineEdit>(Control::Edit2), Qt::Key_Backspace);
  QTest::keyClick(form.Get<QLineEdit>(Control::Edit2), Qt::Key_9);
  EXPECT_TRUE(line_->written.empty());
  EXPECT_EQ(form.Get<QLineEdit>(Control::Edit2)->text().toStdString(), "12,59");
  EXPECT_TRUE(messages_.empty());

  // A refused price ends in the box, and nothing is sent.
  form.Get<QLineEdit>(Control::Edit2)->setText("1000");
  QTest::keyClick(form.Get<QLineEdit>(Control::Edit2), Qt::Key_Return);
  EXPECT_EQ(messages_, std::vector<std::string>{"Цена превышает допустимое значение."});
  EXPECT_TRUE(line_->written.empty());
}

TEST_F(CommandsTest, ButtonsSendTheirCommandsAndTheRequestShowsTheReading) {
  TForm1& form = Start();
  line_->written.clear();
  form.Get<QPushButton>(Control::Button3)->click();
  EXPECT_EQ(line_->written, kTare);

  form.Get<QLineEdit>(Control::Edit2)->setText("0");
  form.Get<QPushButton>(Control::Button1)->click();
  EXPECT_EQ(line_->written, kTare + PriceFrame("000000"));

  form.Get<QPushButton>(Control::Button4)->click();  // waits for the reply in the event loop
  EXPECT_EQ(form.Get<QLineEdit>(Control::Edit1)->text().toStdString(), "0,125");
  EXPECT_EQ(form.Get<QLineEdit>(Control::Edit2)->text().toStdString(), "12,34");
  EXPECT_EQ(form.Get<QLineEdit>(Control::Edit3)->text().toStdString(), "1,54");
  EXPECT_EQ(form.Get<QLineEdit>(Control::Edit4)->text().toStdString(), "05.03.09 14:07");
  EXPECT_TRUE(messages_.empty());

  // Model 1: the letter commands.
  Pick(form.Get<QComboBox>(Control::cmbModel), 1);
  line_->written.clear();
  form.Get<QPushButton>(Control::Button3)->click();
  form.Get<QPushButton>(Control::Button1)->click();
  form.Get<QPushButton>(Control::Button5)->click();
  EXPECT_EQ(line_->written, "TCZ");
}

TEST_F(CommandsTest, TickReadsTheRecordsOfModel3) {
  WriteSettings("[Device]\r\nModelIndex=3\r\n");
  TForm1& form = Start();
  ASSERT_TRUE(form.Timer(FormTimer::kPolling)->isActive());
  line_->onWrite = nullptr;
  // The record comes after a silence the ticks see. The line's clock moves only by the ticks'
  // waits, and 20 ms more after each tick, so that the record comes between two of them.
  line_->ArriveAt(line_->Now() + 100, kRecord);
  int ticked = line_->arrivedReads;
  ASSERT_TRUE(WaitFor([&] {
    if (line_->arrivedReads != ticked) {
      ticked = line_->arrivedReads;
      line_->Advance(20);
    }
    return !form.Get<QLineEdit>(Control::Edit4)->text().isEmpty();
  }));
  EXPECT_EQ(form.Get<QLineEdit>(Control::Edit1)->text().toStdString(), "0,125");
  EXPECT_EQ(form.Get<QLineEdit>(Control::Edit3)->text().toStdString(), "1,54");
  EXPECT_EQ(form.Get<QLineEdit>(Control::Edit4)->text().toStdString(), "05.03.09 14:07");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(CommandsTest, ABoxATickShowsHasTimer1OffWhileItIsOpen) {
  WriteSettings("[Device]\r\nModelIndex=3\r\n");
  TForm1& form = Start();
  ASSERT_TRUE(form.Timer(FormTimer::kPolling)->isActive());
  // A read that fails on a port still open (not a vanished device, which ends the ticks).
  line_->failRead = true;
  ASSERT_TRUE(WaitFor([this] { return !messages_.empty(); }));
  // The tick's own box shows its text as it is, without the full stop of raised errors.
  EXPECT_EQ(messages_[0], "Ошибка чтения из порта COM1");
  EXPECT_FALSE(timerOnAtMessage_[0]);
  EXPECT_TRUE(form.Timer(FormTimer::kPolling)->isActive());
}

// A close that comes while a command or a tick waits lets it finish on the open port; the
// port is closed and the settings saved after it, and no tick comes any more.
TEST_F(CommandsTest, ClosingInsideAWaitClosesOnceTheWaitingStepIsDone) {
  {
    SCOPED_TRACE("model 0, inside the wait of the information request");
    TForm1& form = Start();
    QTimer::singleShot(50, &form, [&form] { form.close(); });
    form.Get<QPushButton>(Control::Button4)->click();
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(form.Get<QLineEdit>(Control::Edit1)->text().toStdString(), "0,125");
    EXPECT_TRUE(form.Destroyed());
    EXPECT_FALSE(line_->open);
    EXPECT_NE(SettingsText().find("[Device0]"), std::string::npos);
    form_.reset();
  }
  {
    SCOPED_TRACE("model 4, inside the wait of a report capture");
    WriteSettings("[Device]\r\nModelIndex=4\r\n");
    TForm1& form = Start();
    ASSERT_TRUE(form.Timer(FormTimer::kPolling)->isActive());
    line_->Arrive("\x02REPORT\r\n");
    // Timer1 is off only while a tick waits: close then.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &form, [&form] {
      if (!form.Destroyed() && !form.Timer(FormTimer::kPolling)->isActive()) form.close();
    });
    watch.start(1);
    WaitFor([&form] { return form.Destroyed(); });
    watch.stop();
    ASSERT_TRUE(form.Destroyed());
    EXPECT_TRUE(messages_.empty());
    EXPECT_NE(form.Get<QPlainTextEdit>(Control::Memo1)->toPlainText().toStdString().find("REPORT"),
              std::string::npos);
    EXPECT_FALSE(line_->open);
    EXPECT_FALSE(form.Timer(FormTimer::kPolling)->isActive());
  }
}

TEST_F(CommandsTest, SecondClickInsideTheRequestsWaitIsIgnored) {
  TForm1& form = Start();
  line_->written.clear();
  // A double click 15 ms apart, and a tare, all inside the request's wait.
  QTimer::singleShot(15, [&] {
    form.Get<QPushButton>(Control::Button4)->click();
    form.Get<QPushButton>(Control::Button3)->click();
  });
  form.Get<QPushButton>(Control::Button4)->click();
  EXPECT_EQ(line_->written, kDataRequest + kTare);
  // The one request read its own answer.
  EXPECT_EQ(form.Get<QLineEdit>(Control::Edit1)->text().toStdString(), "0,125");
  EXPECT_EQ(form.Get<QLineEdit>(Control::Edit3)->text().toStdString(), "1,54");
  // Once the wait is over the button works again.
  line_->written.clear();
  form.Get<QPushButton>(Control::Button4)->click();
  EXPECT_EQ(line_->written, kDataRequest);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(CommandsTest, EnterOnAFocusedButtonClicksIt) {
  TForm1& form = Start();
  line_->written.clear();
  form.Get<QPushButton>(Control::Button3)->setFocus();
  QTest::keyClick(form.Get<QPushButton>(Control::Button3), Qt::Key_Return);
  EXPECT_EQ(line_->written, kTare);
  QTest::keyClick(form.Get<QPushButton>(Control::Button3), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(line_->written, kTare + kTare);
  QTest::keyClick(form.Get<QPushButton>(Control::Button3), Qt::Key_Space);
  EXPECT_EQ(line_->written, kTare + kTare + kTare);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(CommandsTest, TypedPriceSurvivesTheTicksUntilSentOrLeft) {
  WriteSettings("[Device]\r\nModelIndex=3\r\n");
  TForm1& form = Start();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  line_->onWrite = nullptr;
  // The scale sends 0.125 kg at 12.34 every 50 ms, with a pause before each record.
  for (int i = 0; i < 400; ++i) line_->ArriveAt(line_->Now() + 10 + 50 * i, kRecord);
  // A tick shows the weight and then the price, so after the weight comes back the price is
  // what that tick left.
  auto ticksShow = [&](const char* price) {
    form.Get<QLineEdit>(Control::Edit1)->setText("x");
    const bool ticked = WaitFor(
        [&] { return form.Get<QLineEdit>(Control::Edit1)->text().toStdString() == "0,125"; });
    return ticked && form.Get<QLineEdit>(Control::Edit2)->text().toStdString() == price;
  };
  ASSERT_TRUE(ticksShow("12,34"));

  form.Get<QLineEdit>(Control::Edit2)->setFocus();
  form.Get<QLineEdit>(Control::Edit2)->selectAll();
  QTest::keyClicks(form.Get<QLineEdit>(Control::Edit2), "5,5");
  // The weight and the time go on; the price being typed stays.
  EXPECT_TRUE(ticksShow("5,5"));
  QTest::keyClick(form.Get<QLineEdit>(Control::Edit2), Qt::Key_Return);
  EXPECT_EQ(line_->written.substr(line_->written.size() - 9), PriceFrame("055000"));
  // Sent: the scale's price shows again (this scale keeps its own).
  EXPECT_TRUE(ticksShow("12,34"));

  // Typed and left without sending: the scale's price comes back too.
  QTest::keyClicks(form.Get<QLineEdit>(Control::Edit2), "7");
  EXPECT_TRUE(ticksShow("12,347"));
  form.Get<QPushButton>(Control::Button3)->setFocus();
  EXPECT_TRUE(ticksShow("12,34"));

  // Cleared first (Ctrl+A, Backspace), then typed: no tick writes in between.
  form.Get<QLineEdit>(Control::Edit2)->setFocus();
  QTest::keyClick(form.Get<QLineEdit>(Control::Edit2), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(form.Get<QLineEdit>(Control::Edit2), Qt::Key_Backspace);
  EXPECT_TRUE(ticksShow(""));
  QTest::keyClicks(form.Get<QLineEdit>(Control::Edit2), "5");
  EXPECT_TRUE(ticksShow("5"));
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
}  // namespace trevalo::test
