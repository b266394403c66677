// Where the handlers' errors go and how a close waits for the running entries.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "form/ErrorBox.h"
#include "form/EventRules.h"
#include "serial/PortError.h"

namespace trevalo::test {
namespace {

class EventRulesTest : public ::testing::Test {
 protected:
  EventRulesTest()
      : sink_(SetMessageSink([this](const std::string& text) { messages_.push_back(text); })) {}
  ~EventRulesTest() override { SetMessageSink(std::move(sink_)); }

  MessageSink sink_;
  EventRules events_;
  std::vector<std::string> messages_;
  std::vector<std::string> ran_;
};

TEST_F(EventRulesTest, ErrorsOfEveryEntryEndInTheBoxAndGoNoFurther) {
  events_.Dispatch([] { throw EInOutError("Ошибка записи в порт COM1"); });
  events_.RunEntry([] { throw ERangeError("Цена превышает допустимое значение"); });
  events_.RunEntry([] { throw std::runtime_error("Unable to write to /x/Trevalo.ini"); });
  events_.RunEntry([] { throw 42; });
  EXPECT_EQ(messages_, (std::vector<std::string>{
                           "Ошибка записи в порт COM1.", "Цена превышает допустимое значение.",
                           "Unable to write to /x/Trevalo.ini.", "Unknown error."}));
}

TEST_F(EventRulesTest, AProgramChangeRaisesTheFirstErrorOfTheHandlersItSetOff) {
  int calls = 0;
  const auto handler = [&calls] {
    ++calls;
    throw EInOutError("Ошибка инициализации порта COM" + std::to_string(calls));
  };
  // Both handlers run; the first error comes out of the change, and no box is shown.
  try {
    events_.ProgramChange([&] {
      events_.Dispatch(handler);
      events_.Dispatch(handler);
    });
    ADD_FAILURE() << "no error raised";
  } catch (const EInOutError& error) {
    EXPECT_STREQ(error.what(), "Ошибка инициализации порта COM1");
  }
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(messages_.empty());

  // The error was taken: the user's next action shows its own in the box, and a change without
  // errors raises nothing.
  events_.Dispatch(handler);
  EXPECT_EQ(messages_, std::vector<std::string>{"Ошибка инициализации порта COM3."});
  EXPECT_NO_THROW(events_.ProgramChange([] {}));
}

TEST_F(EventRulesTest, AnErrorOfANestedChangeEndsTheOuterChangeAtThatPoint) {
  const auto inner = [] { throw EInOutError("inner"); };
  // The outer handler makes a change of its own, as a reconfigure cycle does.
  const auto outer = [&] {
    ran_.push_back("outer before");
    events_.ProgramChange([&] { events_.Dispatch(inner); });
    ran_.push_back("outer after");
  };
  EXPECT_THROW(events_.ProgramChange([&] { events_.Dispatch(outer); }), EInOutError);
  EXPECT_EQ(ran_, std::vector<std::string>{"outer before"});

  // Set off by the user, the same chain ends in one box.
  ran_.clear();
  events_.Dispatch(outer);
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
    // The command's wait lets the close in, and a second entry (a box's loop letting a click
    // in) runs and ends inside it.
    events_.RunEntry([this] {
      events_.RequestClose();
      ran_.push_back("inner entry ends");
    });
    EXPECT_FALSE(events_.Closed());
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

TEST(ErrorBoxRouting, BoxesGoToTheWindowWithWhatTheyAreAboutThenToStandardErrorOnceShuttingDown) {
  const MessageSink sink = SetMessageSink({});
  std::vector<std::string> shown;
  const BoxPresenter presenter = SetBoxPresenter([&shown](const BoxMessage& box) {
    const bool port = box.subject == BoxSubject::kPortFailure;
    shown.push_back(box.caption + "|" + box.text + "|" + box.detail + (port ? "|port" : ""));
  });
  ShowMessageBox("Ошибка чтения из порта COM2", "/dev/ttyUSB0: Input/output error",
                 BoxSubject::kPortFailure);
  ShowErrorBox("Ошибка записи в порт COM2");
  // A port's failure raised is about the port, whatever its text; any other error is not.
  RunGuarded([] { throw EPortError("Ошибка записи в порт COM2", PortStep::kWrite, {}, true); });
  RunGuarded([] { throw AppError("Ошибка чтения из порта COM2"); });
  const bool shuttingDown = SetShuttingDown(true);
  ShowMessageBox("Ошибка чтения из порта COM2");
  SetShuttingDown(shuttingDown);
  SetBoxPresenter(presenter);
  SetMessageSink(sink);
  EXPECT_EQ(
      shown,
      (std::vector<std::string>{
          "Trevalo1401|Ошибка чтения из порта COM2|/dev/ttyUSB0: Input/output error|port",
          "Trevalo1401|Ошибка записи в порт COM2.|", "Trevalo1401|Ошибка записи в порт COM2.||port",
          "Trevalo1401|Ошибка чтения из порта COM2.|"}));
}

}  // namespace
}  // namespace trevalo::test
