// When the window's handlers run and where their errors go, on plain offscreen controls.
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

#include "AppFixture.h"
#include "app/EventRules.h"
#include "core/Errors.h"

namespace trevalo::test {
namespace {

class EventRulesTest : public AppTest {
 protected:
  EventRulesTest() { window_.show(); }
  QWidget window_;
  EventRules events_;
  std::vector<std::string> ran_;
};

TEST_F(EventRulesTest, ListsRunTheirHandlerOnlyOnTheUsersPick) {
  auto* list = new QComboBox(&window_);
  list->addItems({"a", "b", "c"});
  events_.OnPick(list,
                 [this](int position) { ran_.push_back("pick " + std::to_string(position)); });

  list->setCurrentIndex(2);
  EXPECT_TRUE(ran_.empty());
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(ran_, std::vector<std::string>{"pick 1"});
  EXPECT_EQ(list->currentIndex(), 1);
}

TEST_F(EventRulesTest, BoxesButtonsAndFieldsRunOnTheProgramsChangesToo) {
  auto* box = new QCheckBox(&window_);
  auto* request = new QRadioButton(&window_);
  auto* continuous = new QRadioButton(&window_);
  auto* button = new QPushButton(&window_);
  auto* field = new QLineEdit(&window_);
  request->setChecked(true);
  events_.OnToggle(box, [this] { ran_.push_back("box"); });
  events_.OnChecked(request, [this] { ran_.push_back("request"); });
  events_.OnChecked(continuous, [this] { ran_.push_back("continuous"); });
  events_.OnClick(button, [this] { ran_.push_back("button"); });
  events_.OnTextChange(field, [this] { ran_.push_back("field"); });

  box->setChecked(true);
  box->setChecked(true);  // no change, no handler
  box->click();
  EXPECT_EQ(ran_, (std::vector<std::string>{"box", "box"}));

  // The radio button that loses its check runs nothing.
  ran_.clear();
  continuous->setChecked(true);
  EXPECT_FALSE(request->isChecked());
  request->click();
  EXPECT_EQ(ran_, (std::vector<std::string>{"continuous", "request"}));

  ran_.clear();
  button->click();
  field->setText("x");
  field->setFocus();
  QTest::keyClicks(field, "yz");
  EXPECT_EQ(ran_, (std::vector<std::string>{"button", "field", "field", "field"}));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(EventRulesTest, ErrorsOfEveryEntryEndInTheBoxAndGoNoFurther) {
  auto* button = new QPushButton(&window_);
  auto* field = new QLineEdit(&window_);
  QTimer timer;
  timer.setSingleShot(true);
  events_.OnClick(button, [] { throw EInOutError("Ошибка записи в порт COM1"); });
  events_.OnTimeout(&timer, [] { throw EInOutError("Ошибка чтения из порта COM1"); });
  events_.OnKeyDown(field, [](int key) {
    if (key == Qt::Key_Return) throw ERangeError("Цена превышает допустимое значение");
  });

  button->click();
  button->click();
  timer.start(0);
  ASSERT_TRUE(QTest::qWaitFor([this] { return messages_.size() == 3; }, 5000));
  field->setFocus();
  QTest::keyClick(field, Qt::Key_Return);
  events_.RunEntry([] { throw std::runtime_error("Unable to write to /x/Trevalo.ini"); });
  EXPECT_EQ(messages_, (std::vector<std::string>{
                           "Ошибка записи в порт COM1.", "Ошибка записи в порт COM1.",
                           "Ошибка чтения из порта COM1.", "Цена превышает допустимое значение.",
                           "Unable to write to /x/Trevalo.ini."}));
}

TEST_F(EventRulesTest, KeysRunTheirHandlerAndStillReachTheField) {
  auto* field = new QLineEdit(&window_);
  std::vector<int> keys;
  events_.OnKeyDown(field, [&keys, field](int key) {
    keys.push_back(key);
    // The handler sees the field before the key's own editing.
    EXPECT_EQ(field->text().size(), static_cast<qsizetype>(keys.size() - 1));
  });
  field->setFocus();
  QTest::keyClicks(field, "12");
  QTest::keyClick(field, Qt::Key_Enter);
  EXPECT_EQ(keys, (std::vector<int>{Qt::Key_1, Qt::Key_2, Qt::Key_Enter}));
  EXPECT_EQ(field->text().toStdString(), "12");
}

TEST_F(EventRulesTest, AProgramChangeRaisesTheFirstErrorOfTheHandlersItSetOff) {
  auto* box = new QCheckBox(&window_);
  int calls = 0;
  events_.OnToggle(box, [&calls] {
    ++calls;
    throw EInOutError("Ошибка инициализации порта COM" + std::to_string(calls));
  });

  // Both handlers run; the first error comes out of the change, and no box is shown.
  try {
    events_.ProgramChange([box] {
      box->setChecked(true);
      box->setChecked(false);
    });
    ADD_FAILURE() << "no error raised";
  } catch (const EInOutError& error) {
    EXPECT_STREQ(error.what(), "Ошибка инициализации порта COM1");
  }
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(messages_.empty());

  // The error was taken: the user's next click shows its own in the box, and a change without
  // errors raises nothing.
  box->click();
  EXPECT_EQ(messages_, std::vector<std::string>{"Ошибка инициализации порта COM3."});
  EXPECT_NO_THROW(events_.ProgramChange([] {}));
}

TEST_F(EventRulesTest, AnErrorOfANestedChangeEndsTheOuterChangeAtThatPoint) {
  auto* outer = new QCheckBox(&window_);
  auto* inner = new QCheckBox(&window_);
  events_.OnToggle(inner, [] { throw EInOutError("inner"); });
  // The outer box's handler makes a change of its own, as a reconfigure cycle does.
  events_.OnToggle(outer, [this, inner] {
    ran_.push_back("outer before");
    events_.ProgramChange([inner] { inner->setChecked(!inner->isChecked()); });
    ran_.push_back("outer after");
  });
  EXPECT_THROW(events_.ProgramChange([outer] { outer->setChecked(true); }), EInOutError);
  EXPECT_EQ(ran_, std::vector<std::string>{"outer before"});

  // Set off by the user, the same chain ends in one box.
  ran_.clear();
  outer->click();
  EXPECT_EQ(ran_, std::vector<std::string>{"outer before"});
  EXPECT_EQ(messages_, std::vector<std::string>{"inner."});
}

TEST_F(EventRulesTest, ACloseWithNoEntryRunningFinishesAtOnceAndOnce) {
  int finished = 0;
  events_.SetFinishClose([&finished] { ++finished; });
  EXPECT_FALSE(events_.CloseRequested());
  events_.RequestClose();
  EXPECT_TRUE(events_.CloseRequested());
  EXPECT_TRUE(events_.Closed());
  EXPECT_EQ(finished, 1);
  events_.RequestClose();
  events_.RunEntry([] {});
  EXPECT_EQ(finished, 1);
}

TEST_F(EventRulesTest, ACloseInsideAWaitIsFinishedWhenTheOutermostEntryReturns) {
  events_.SetFinishClose([this] { ran_.push_back("finish"); });
  events_.RunEntry([this] {
    ran_.push_back("command starts");
    // The command's wait: its event loop lets the close in, and a second entry (a box's loop
    // letting a click in) runs and ends inside it.
    QEventLoop wait;
    QTimer::singleShot(1, &wait, [this, &wait] {
      events_.RunEntry([this] {
        events_.RequestClose();
        ran_.push_back("inner entry ends");
      });
      EXPECT_FALSE(events_.Closed());
      wait.quit();
    });
    wait.exec();
    EXPECT_TRUE(events_.CloseRequested());
    ran_.push_back("command ends");
  });
  EXPECT_EQ(ran_, (std::vector<std::string>{"command starts", "inner entry ends", "command ends",
                                            "finish"}));
  EXPECT_TRUE(events_.Closed());
}

TEST_F(EventRulesTest, ACloseAfterAFailedEntryStillFinishes) {
  events_.SetFinishClose([this] { ran_.push_back("finish"); });
  events_.RunEntry([this] {
    events_.RequestClose();
    throw EInOutError("Ошибка записи в порт COM1");
  });
  EXPECT_EQ(ran_, std::vector<std::string>{"finish"});
  EXPECT_EQ(messages_, std::vector<std::string>{"Ошибка записи в порт COM1."});
}

}  // namespace
}  // namespace trevalo::test
