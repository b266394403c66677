// Models 0, 3 and 5 from the real window against scale-sim: the three-byte commands, the
// 18-digit records, what the window shows and the value lines of the results file.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <set>

#include "E2eFixture.h"

namespace trevalo::test {
namespace {

using DigitModels = EndToEnd;

TEST_F(DigitModels, Model0StoredPriceTarePriceTransferAndInformationRequest) {
  Simulator& sim = StartSimulator({"--model", "0", "--weight", "0.125", "--price", "12.34"});
  TForm1& form = StartProgram(sim.Path(), "");
  // The start-up read fills the price field with the price the scale holds, nothing else.
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit2)), "12,34");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit1)), "0,000");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit4)), "");
  Pick(form.Get<QComboBox>(Control::cmbModel), "Mettler Toledo Tiger 15");
  form.Get<QCheckBox>(Control::chkSaveToFileReq)->click();

  QElapsedTimer clock;
  clock.start();
  form.Get<QPushButton>(Control::Button4)->click();
  EXPECT_GE(clock.elapsed(), 425);
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit1)), "0,125");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit2)), "12,34");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit3)), "1,54");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit4)), "05.03.09 14:07");

  // Tared: the reading is shown with its time, but a zero weight is not logged.
  form.Get<QPushButton>(Control::Button3)->click();
  SetClock(14, 8);
  form.Get<QPushButton>(Control::Button4)->click();
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit1)), "0,000");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit2)), "12,34");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit3)), "0,00");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit4)), "05.03.09 14:08");

  // A new unit price, typed and sent with Enter.
  form.Get<QLineEdit>(Control::Edit2)->selectAll();
  QTest::keyClicks(form.Get<QLineEdit>(Control::Edit2), "5,5");
  QTest::keyClick(form.Get<QLineEdit>(Control::Edit2), Qt::Key_Return);
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit2)), "5,50");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit1)), "0,000");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit3)), "0,00");

  // 2.125 on the scale less the tare of 0.125, at the new price.
  sim.Do("weight 2.125");
  SetClock(14, 9);
  form.Get<QPushButton>(Control::Button4)->click();
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit1)), "2,000");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit2)), "5,50");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit3)), "11,00");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit4)), "05.03.09 14:09");
  EXPECT_NE(sim.Status().find("price=5.50"), std::string::npos) << sim.Status();

  EXPECT_EQ(ResultsFile("Mettler_toledo_tiger_15.txt"),
            "05.03.09 14:07\t0,125\t12,34\t1,54\r\n"
            "05.03.09 14:09\t2,000\t5,50\t11,00\r\n");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(DigitModels, Model0ScaleSwitchedOffGivesZerosWithoutMessageOrLine) {
  Simulator& sim = StartSimulator({"--model", "0", "--weight", "1.5", "--price", "2"});
  TForm1& form = StartProgram(sim.Path(), "");
  form.Get<QCheckBox>(Control::chkSaveToFileReq)->click();
  form.Get<QPushButton>(Control::Button4)->click();
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit1)), "1,500");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit3)), "3,00");

  sim.Do("power off");
  SetClock(15, 30);
  QElapsedTimer clock;
  clock.start();
  form.Get<QPushButton>(Control::Button4)->click();
  // The wait, then the whole read time-out with nothing arriving.
  EXPECT_GE(clock.elapsed(), 425 + 222);
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit1)), "0,000");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit2)), "0,00");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit3)), "0,00");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit4)), "05.03.09 14:07");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(ResultsFile("Mettler_toledo_tiger_15.txt"), "05.03.09 14:07\t1,500\t2,00\t3,00\r\n");
}

TEST_F(DigitModels, Model3RecordsPolledByTheTimerTareAndPriceTransfer) {
  StartSimulator({"--model", "3", "--weight", "0.125", "--price", "12.34", "--rate", "20"});
  TForm1& form = StartOnModel(3);
  form.Get<QCheckBox>(Control::chkSaveToFileReq)->click();
  auto shows = [&](const char* weight, const char* price, const char* cost) {
    return WaitFor([&] {
      return Text(form.Get<QLineEdit>(Control::Edit1)) == weight &&
             Text(form.Get<QLineEdit>(Control::Edit2)) == price &&
             Text(form.Get<QLineEdit>(Control::Edit3)) == cost &&
             Text(form.Get<QLineEdit>(Control::Edit4)) == ShownTime();
    });
  };
  ASSERT_TRUE(shows("0,125", "12,34", "1,54"));

  form.Get<QLineEdit>(Control::Edit2)->setText("5,5");
  form.Get<QPushButton>(Control::Button1)->click();
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit2)), "5,50");
  // The scale's records now carry the new price: 0.125 x 5.50 = 0.6875, sent as 0.69.
  ASSERT_TRUE(shows("0,125", "5,50", "0,69"));
  SetClock(14, 8);
  ASSERT_TRUE(shows("0,125", "5,50", "0,69"));

  // Tared: zero readings are shown and stamped, never logged.
  form.Get<QPushButton>(Control::Button3)->click();
  ASSERT_TRUE(WaitFor([&] { return Text(form.Get<QLineEdit>(Control::Edit1)) == "0,000"; }));
  SetClock(14, 9);
  ASSERT_TRUE(shows("0,000", "5,50", "0,00"));
  sim_->Do("tare 0");
  ASSERT_TRUE(shows("0,125", "5,50", "0,69"));

  const std::string a = "05.03.09 14:07\t0,125\t12,34\t1,54\r\n";
  const std::string b7 = "05.03.09 14:07\t0,125\t5,50\t0,69\r\n";
  const std::string b8 = "05.03.09 14:08\t0,125\t5,50\t0,69\r\n";
  const std::string b9 = "05.03.09 14:09\t0,125\t5,50\t0,69\r\n";
  EXPECT_EQ(DistinctRecords(ResultsFile("ICS_NT.txt"), {a, b7, b8, b9}),
            (std::vector<std::string>{a, b7, b8, b9}));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(DigitModels, Model5WholeWeightInTheMemo) {
  StartSimulator({"--model", "5", "--weight", "1234", "--rate", "20"});
  TForm1& form = StartOnModel(5);
  EXPECT_FALSE(form.Get<QLineEdit>(Control::Edit1)->isVisible());
  form.Get<QCheckBox>(Control::chkSaveToFileReq)->click();
  ASSERT_TRUE(WaitFor([&] {
    return Memo() == "1234" && Text(form.Get<QLineEdit>(Control::Edit4)) == ShownTime();
  }));

  // The tare command: the scale now reads 0, which is shown but not logged.
  form.Get<QPushButton>(Control::Button3)->click();
  ASSERT_TRUE(WaitFor([&] { return Memo() == "0"; }));
  SetClock(14, 8);
  ASSERT_TRUE(WaitFor([&] { return Text(form.Get<QLineEdit>(Control::Edit4)) == ShownTime(); }));
  EXPECT_EQ(Memo(), "0");
  // Below the tare the scale still reads 0; then the tare is lifted.
  sim_->Do("weight 56");
  sim_->Do("tare 0");
  ASSERT_TRUE(WaitFor([&] { return Memo() == "56"; }));

  const std::string first = "05.03.09 14:07\t1234\r\n";
  const std::string second = "05.03.09 14:08\t56\r\n";
  EXPECT_EQ(DistinctRecords(ResultsFile("ICS_AW.txt"), {first, second}),
            (std::vector<std::string>{first, second}));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// A scale whose line carries one byte per character time, 4800 baud, with 50 ms between
// records (a shorter pause could be a FIFO or a USB adapter holding bytes back, and tells the
// program nothing): every reading shown and logged is a record the scale sent, though the ticks
// fall anywhere in the stream.
TEST_F(DigitModels, Model3PacedScaleGivesOnlyRecordsItSent) {
  StartSimulator(
      {"--model", "3", "--weight", "0.125", "--price", "12.34", "--paced", "--pause", "50"});
  TForm1& form = StartOnModel(3);
  form.Get<QCheckBox>(Control::chkSaveToFileReq)->click();
  std::set<std::string> shown;
  // A tick held up on a loaded machine may see no silence it can prove and drop records, so
  // the bound is generous.
  auto watch = [&](const std::string& until) {
    QElapsedTimer clock;
    clock.start();
    return WaitFor(
        [&] {
          shown.insert(Text(form.Get<QLineEdit>(Control::Edit1)) + " " +
                       Text(form.Get<QLineEdit>(Control::Edit2)) + " " +
                       Text(form.Get<QLineEdit>(Control::Edit3)));
          return clock.elapsed() >= 1200 &&
                 ResultsFile("ICS_NT.txt").find(until) != std::string::npos;
        },
        30000);
  };
  const std::string a = "05.03.09 14:07\t0,125\t12,34\t1,54\r\n";
  ASSERT_TRUE(watch(a));
  sim_->Do("weight 2.5");
  sim_->Do("price 7.5");
  const std::string b = "05.03.09 14:07\t2,500\t7,50\t18,75\r\n";
  ASSERT_TRUE(watch(b));

  // Between the two commands the scale holds the new weight at the old price, and sends it:
  // a tick may log that record too. Each record logged is one the scale sent, in the order it
  // sent them; how many times each depends on how busy the machine keeps the ticks.
  const std::string between = "05.03.09 14:07\t2,500\t12,34\t30,85\r\n";
  const std::vector<std::string> sent = {a, between, b};
  const std::vector<std::string> logged =
      DistinctRecords(ResultsFile("ICS_NT.txt"), {a, between, b});
  auto next = sent.begin();
  for (const std::string& record : logged) {
    next = std::find(next, sent.end(), record);
    EXPECT_NE(next, sent.end()) << "not sent, or out of order: " << record;
    if (next == sent.end()) break;
  }
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.front(), a);
  EXPECT_EQ(logged.back(), b);
  // The window before the first reading (the program started on a port where nothing
  // answers), then each step of the scale's change.
  const std::set<std::string> possible = {"0,000 0,00 0,00", "0,125 12,34 1,54",
                                          "2,500 12,34 30,85", "2,500 7,50 18,75"};
  for (const std::string& values : shown) EXPECT_TRUE(possible.count(values)) << values;
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// Scales behind a UART's receive FIFO or a USB adapter's latency timer, with 50 ms between
// records: the window logs a reading at most ticks, each one a record the scale sent, and
// follows the scale's change.
struct BurstCase {
  int model;
  const char* delivery;
};

class DigitBursts : public EndToEnd, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(DigitBursts, RecordsAreLoggedWholeAndInOrder) {
  const BurstCase c = GetParam();
  const bool model3 = c.model == 3;
  std::vector<std::string> options = {"--model",    std::to_string(c.model),
                                      "--delivery", c.delivery,
                                      "--jitter",   "5",
                                      "--pause",    "50",
                                      "--weight",   model3 ? "0.125" : "1234"};
  if (model3) options.insert(options.end(), {"--price", "12.34"});
  StartSimulator(options);
  TForm1& form = StartOnModel(c.model);
  form.Get<QCheckBox>(Control::chkSaveToFileReq)->click();
  const char* file = model3 ? "ICS_NT.txt" : "ICS_AW.txt";
  const std::string stamp = ShownTime() + "\t";
  const std::string a = stamp + (model3 ? "0,125\t12,34\t1,54" : "1234") + "\r\n";
  const std::string b = stamp + (model3 ? "2,500\t12,34\t30,85" : "2500") + "\r\n";
  auto logged = [&] { return Records(ResultsFile(file), {a, b}); };
  // About ten readings a second; the bounds leave room for a loaded machine.
  ASSERT_TRUE(WaitFor([&] { return logged().size() >= 10; }, 30000)) << ResultsFile(file);
  sim_->Do(model3 ? "weight 2.5" : "weight 2500");
  ASSERT_TRUE(WaitFor(
      [&] {
        const auto records = logged();
        return std::count(records.begin(), records.end(), b) >= 10;
      },
      30000))
      << ResultsFile(file);
  const std::vector<std::string> records = logged();
  const auto firstB = std::find(records.begin(), records.end(), b);
  EXPECT_EQ(std::count(records.begin(), firstB, a), firstB - records.begin());
  EXPECT_EQ(std::count(firstB, records.end(), b), records.end() - firstB);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

INSTANTIATE_TEST_SUITE_P(FifoAndUsb, DigitBursts,
                         ::testing::Values(BurstCase{3, "fifo:14"}, BurstCase{3, "usb:16"},
                                           BurstCase{5, "fifo:14"}, BurstCase{5, "usb:16"}),
                         [](const auto& param) {
                           std::string name = "Model" + std::to_string(param.param.model) + "_" +
                                              param.param.delivery;
                           std::replace(name.begin(), name.end(), ':', '_');
                           return name;
                         });

}  // namespace
}  // namespace trevalo::test
