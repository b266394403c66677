#include <gtest/gtest.h>

#include <string>

#include "ThreeByteFixture.h"
#include "core/Errors.h"
#include "protocols/Commands.h"
#include "protocols/ThreeByteCommands.h"

namespace trevalo::test {
namespace {

constexpr const char* kRecord = "521000432100451000";  // 0.125 kg, 12.34, 1.54
constexpr const char* kStale = "999999999999999999";

class DataRequestTest : public ThreeByteFixture {
 protected:
  void SetUp() override {
    ThreeByteFixture::SetUp();
    ui.weight = "7,000";
    ui.price = "7,00";
    ui.cost = "7,00";
    ui.readingTime = "01.01.09 10:00";
    // The window's wait lets the scale's clock run.
    ui.onDelay = [this](std::uint32_t ms) { line->Advance(ms); };
  }

  // The scale answers a data request after delayMs with reply.
  void AnswerRequestsWith(const std::string& reply, std::uint64_t delayMs) {
    line->onWrite = [reply, delayMs](FakeLine& l, const std::string& written) {
      if (written == std::string("\0\0\3", 3)) l.ArriveAt(l.Now() + delayMs, reply);
    };
  }
};

TEST_F(DataRequestTest, Model0ReadsTheAnswerAfterTheWaitShowsStampsAndLogs) {
  Open(0);
  DeviceSettings.DataNeedSaveReq = true;
  line->Arrive(kStale);  // left over from before: discarded, never decoded
  // Later than model 0's read would wait on its own (222 ms), so only the Delay reaches it.
  AnswerRequestsWith(kRecord, 400);
  const std::uint64_t start = line->Now();

  Button4Command(ui);

  EXPECT_EQ(line->written, Frame('\3'));
  EXPECT_EQ(line->calls, (std::vector<std::string>{"Purge rx"}));
  EXPECT_EQ(ui.delays, std::vector<std::uint32_t>{425});
  EXPECT_GE(line->Now() - start, 425u);
  EXPECT_EQ(ui.weight, "0,125");
  EXPECT_EQ(ui.price, "12,34");
  EXPECT_EQ(ui.cost, "1,54");
  EXPECT_EQ(ui.readingTime, "05.03.09 14:07");
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(LogFile(), "05.03.09 14:07\t0,125\t12,34\t1,54\r\n");

  // A second reading appends its own line.
  ui.now.minute = 9;
  Button4Command(ui);
  EXPECT_EQ(LogFile(),
            "05.03.09 14:07\t0,125\t12,34\t1,54\r\n05.03.09 14:09\t0,125\t12,34\t1,54\r\n");
}

TEST_F(DataRequestTest, Model0LogsOnlyWhenAskedAndTheWeightIsNotZero) {
  Open(0);
  AnswerRequestsWith(kRecord, 10);
  Button4Command(ui);  // saving off
  EXPECT_EQ(ui.weight, "0,125");
  EXPECT_EQ(LogFile(), "<none>");

  DeviceSettings.DataNeedSaveReq = true;
  AnswerRequestsWith("000000432100000000", 10);
  Button4Command(ui);
  EXPECT_EQ(ui.weight, "0,000");
  EXPECT_EQ(ui.price, "12,34");
  EXPECT_EQ(ui.cost, "0,00");
  EXPECT_EQ(ui.readingTime, "05.03.09 14:07");
  EXPECT_EQ(LogFile(), "<none>");
}

TEST_F(DataRequestTest, Model0ScaleSilentOrShortShowsZerosQuietly) {
  Open(0);
  DeviceSettings.DataNeedSaveReq = true;
  for (const std::string& reply : {std::string(), std::string("52100043210045100")}) {
    SCOPED_TRACE(reply.size());
    Reading = ReadingValues{1, 2, 3};
    ui.weight = ui.price = ui.cost = "x";
    AnswerRequestsWith(reply, 100);
    const std::uint64_t start = line->Now();
    Button4Command(ui);
    // The wait, then the read's own total time-out of 4 x 18 + 150 ms, or 10 ms after the
    // last byte of a short reply.
    EXPECT_GE(line->Now() - start, reply.empty() ? 425u + 222u : 425u + 10u);
    EXPECT_EQ(ui.weight, "0,000");
    EXPECT_EQ(ui.price, "0,00");
    EXPECT_EQ(ui.cost, "0,00");
    EXPECT_EQ(Reading.Weight, 0);
    EXPECT_EQ(Reading.Price, 0);
    EXPECT_EQ(Reading.Cost, 0);
    EXPECT_EQ(ui.readingTime, "01.01.09 10:00");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(LogFile(), "<none>");
  }
}

TEST_F(DataRequestTest, Model0PortFailuresRaiseAndKeepTheShownValues) {
  Open(0);
  line->failRead = true;
  try {
    RequestDataAndWait(ui);
    ADD_FAILURE() << "no error raised";
  } catch (const EPortError& e) {
    EXPECT_EQ(std::string(e.what()), "Ошибка чтения из порта COM3");
    EXPECT_EQ(e.Step(), PortStep::kRead);
    EXPECT_EQ(e.Cause().kind, line->failure.kind);
    EXPECT_EQ(e.Cause().systemText, line->failure.systemText);
  }
  line->failRead = false;
  line->failWrite = true;
  try {
    RequestDataAndWait(ui);
    ADD_FAILURE() << "no error raised";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "Ошибка записи в порт COM3");
  }
  EXPECT_EQ(ui.delays.size(), 1u);  // the failed write ends the request before the wait
  EXPECT_EQ(ui.weight, "7,000");
  EXPECT_EQ(ui.price, "7,00");
  EXPECT_EQ(ui.readingTime, "01.01.09 10:00");
}

TEST_F(DataRequestTest, Model0FileFailureComesAfterTheReadingIsShown) {
  WriteFileBytes(dir.File("plain"), "x");
  const std::string targets[] = {dir.File("missing/results.txt"), dir.Path(),
                                 dir.File("plain/results.txt"), ""};
  Open(0);
  DeviceSettings.DataNeedSaveReq = true;
  AnswerRequestsWith(kRecord, 10);
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    DeviceSettings.DataFileName = target;
    ui.weight = ui.price = ui.cost = ui.readingTime = "";
    try {
      Button4Command(ui);
      ADD_FAILURE() << "no error raised";
    } catch (const EInOutError& e) {
      EXPECT_EQ(std::string(e.what()), "Не удается открыть файл " + target);
    }
    EXPECT_EQ(ui.weight, "0,125");
    EXPECT_EQ(ui.price, "12,34");
    EXPECT_EQ(ui.cost, "1,54");
    EXPECT_EQ(ui.readingTime, "05.03.09 14:07");
  }
  DeviceSettings.DataFileName = "/dev/full";
  EXPECT_THROW(
      {
        try {
          Button4Command(ui);
        } catch (const EInOutError& e) {
          EXPECT_EQ(std::string(e.what()), "Ошибка записи в файл /dev/full");
          throw;
        }
      },
      EInOutError);
}

TEST_F(DataRequestTest, TareSendsTheFrameAndNothingElse) {
  for (std::int32_t model : {0, 3, 5}) {
    SCOPED_TRACE(model);
    Open(model);
    line->written.clear();
    line->Arrive("pending");
    Button3Command(ui);
    EXPECT_EQ(line->written, Frame('\1'));
    EXPECT_EQ(line->Pending(), "pending");
    EXPECT_TRUE(line->calls.empty());
    EXPECT_TRUE(ui.delays.empty());
    EXPECT_EQ(ui.weight, "7,000");
    line->ClearInput();
  }
  for (std::int32_t model : {2, 4}) {
    Open(model);
    line->written.clear();
    Button3Command(ui);
    EXPECT_EQ(line->written, "");
  }
}

TEST_F(DataRequestTest, Models3And5RequestAndLeaveTheReadToTheTimer) {
  for (std::int32_t model : {3, 5}) {
    SCOPED_TRACE(model);
    Open(model);
    line->written.clear();
    line->Arrive(kStale);
    AnswerRequestsWith(kRecord, 0);
    Button4Command(ui);
    EXPECT_EQ(line->written, Frame('\3'));
    EXPECT_EQ(line->calls, (std::vector<std::string>{"Purge rx"}));
    EXPECT_EQ(line->Pending(), kRecord);  // still waiting for the polling timer
    EXPECT_TRUE(ui.delays.empty());
    EXPECT_EQ(ui.weight, "7,000");
    EXPECT_EQ(ui.readingTime, "01.01.09 10:00");
    line->ClearInput();
  }
}

TEST_F(DataRequestTest, StoredPriceIsReadForModels0And3Only) {
  for (std::int32_t model : {0, 3}) {
    SCOPED_TRACE(model);
    Open(model);
    DeviceSettings.DataNeedSaveReq = true;
    line->written.clear();
    line->Arrive(kStale);
    Reading = ReadingValues{0, 5, 6};
    // Within the read's own time-outs: no wait is made for it.
    AnswerRequestsWith(kRecord, 50);
    ReadStoredPrice(ui);
    EXPECT_EQ(line->written, Frame('\3'));
    EXPECT_EQ(line->calls.front(), "Purge rx");
    EXPECT_TRUE(ui.delays.empty());
    EXPECT_EQ(ui.price, "12,34");
    EXPECT_NEAR(static_cast<double>(Reading.Price), 12.34, 1e-12);
    EXPECT_EQ(Reading.Weight, 5);
    EXPECT_EQ(Reading.Cost, 6);
    EXPECT_EQ(ui.weight, "7,000");
    EXPECT_EQ(ui.cost, "7,00");
    EXPECT_EQ(ui.readingTime, "01.01.09 10:00");
    EXPECT_EQ(LogFile(), "<none>");

    AnswerRequestsWith("4321", 10);
    ReadStoredPrice(ui);
    EXPECT_EQ(ui.price, "0,00");
    EXPECT_EQ(Reading.Price, 0);
  }
  for (std::int32_t model : {1, 2, 4, 5}) {
    SCOPED_TRACE(model);
    Open(model);
    line->written.clear();
    ui.price = "7,00";
    ReadStoredPrice(ui);
    EXPECT_EQ(line->written, "");
    EXPECT_TRUE(line->calls.empty());
    EXPECT_EQ(ui.price, "7,00");
  }
}

TEST_F(DataRequestTest, StoredPriceReadFailureRaises) {
  Open(3);
  line->failRead = true;
  try {
    ReadStoredPrice(ui);
    ADD_FAILURE() << "no error raised";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "Ошибка чтения из порта COM3");
  }
  EXPECT_EQ(ui.price, "7,00");
}

}  // namespace
}  // namespace trevalo::test
