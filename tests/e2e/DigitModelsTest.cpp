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
  EXPECT_EQ(Text(form.Edit2), "12,34");
  EXPECT_EQ(Text(form.Edit1), "0,000");
  EXPECT_EQ(Text(form.Edit4), "");
  Pick(form.cmbModel, "Mettler Toledo Tiger 15");
  form.chkSaveToFileReq->click();

  QElapsedTimer clock;
  clock.start();
  form.Button4->click();
  EXPECT_GE(clock.elapsed(), 425);
  EXPECT_EQ(Text(form.Edit1), "0,125");
  EXPECT_EQ(Text(form.Edit2), "12,34");
  EXPECT_EQ(Text(form.Edit3), "1,54");
  EXPECT_EQ(Text(form.Edit4), "05.03.09 14:07");

  // Tared: the reading is shown with its time, but a zero weight is not logged.
  form.Button3->click();
  SetClock(14, 8);
  form.Button4->click();
  EXPECT_EQ(Text(form.Edit1), "0,000");
  EXPECT_EQ(Text(form.Edit2), "12,34");
  EXPECT_EQ(Text(form.Edit3), "0,00");
  EXPECT_EQ(Text(form.Edit4), "05.03.09 14:08");

  // A new unit price, typed and sent with Enter.
  form.Edit2->selectAll();
  QTest::keyClicks(form.Edit2, "5,5");
  QTest::keyClick(form.Edit2, Qt::Key_Return);
  EXPECT_EQ(Text(form.Edit2), "5,50");
  EXPECT_EQ(Text(form.Edit1), "0,000");
  EXPECT_EQ(Text(form.Edit3), "0,00");

  // 2.125 on the scale less the tare of 0.125, at the new price.
  sim.Do("weight 2.125");
  SetClock(14, 9);
  form.Button4->click();
  EXPECT_EQ(Text(form.Edit1), "2,000");
  EXPECT_EQ(Text(form.Edit2), "5,50");
  EXPECT_EQ(Text(form.Edit3), "11,00");
  EXPECT_EQ(Text(form.Edit4), "05.03.09 14:09");
  EXPECT_NE(sim.Status().find("price=5.50"), std::string::npos) << sim.Status();

  EXPECT_EQ(ResultsFile("Mettler_toledo_tiger_15.txt"),
            "05.03.09 14:07\t0,125\t12,34\t1,54\r\n"
            "05.03.09 14:09\t2,000\t5,50\t11,00\r\n");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(DigitModels, Model0ScaleSwitchedOffGivesZerosWithoutMessageOrLine) {
  Simulator& sim = StartSimulator({"--model", "0", "--weight", "1.5", "--price", "2"});
  TForm1& form = StartProgram(sim.Path(), "");
  form.chkSaveToFileReq->click();
  form.Button4->click();
  EXPECT_EQ(Text(form.Edit1), "1,500");
  EXPECT_EQ(Text(form.Edit3), "3,00");

  sim.Do("power off");
  SetClock(15, 30);
  QElapsedTimer clock;
  clock.start();
  form.Button4->click();
  // The wait, then the whole read time-out with nothing arriving.
  EXPECT_GE(clock.elapsed(), 425 + 222);
  EXPECT_EQ(Text(form.Edit1), "0,000");
  EXPECT_EQ(Text(form.Edit2), "0,00");
  EXPECT_EQ(Text(form.Edit3), "0,00");
  EXPECT_EQ(Text(form.Edit4), "05.03.09 14:07");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(ResultsFile("Mettler_toledo_tiger_15.txt"), "05.03.09 14:07\t1,500\t2,00\t3,00\r\n");
}

TEST_F(DigitModels, Model3RecordsPolledByTheTimerTareAndPriceTransfer) {
  StartSimulator({"--model", "3", "--weight", "0.125", "--price", "12.34", "--rate", "20"});
  TForm1& form = StartOnModel(3);
  form.chkSaveToFileReq->click();
  auto shows = [&](const char* weight, const char* price, const char* cost) {
    return WaitFor([&] {
      return Text(form.Edit1) == weight && Text(form.Edit2) == price && Text(form.Edit3) == cost &&
             Text(form.Edit4) == ShownTime();
    });
  };
  ASSERT_TRUE(shows("0,125", "12,34", "1,54"));

  form.Edit2->setText("5,5");
  form.Button1->click();
  EXPECT_EQ(Text(form.Edit2), "5,50");
  // The scale's records now carry the new price: 0.125 x 5.50 = 0.6875, sent as 0.69.
  ASSERT_TRUE(shows("0,125", "5,50", "0,69"));
  SetClock(14, 8);
  ASSERT_TRUE(shows("0,125", "5,50", "0,69"));

  // Tared: zero readings are shown and stamped, never logged.
  form.Button3->click();
  ASSERT_TRUE(WaitFor([&] { return Text(form.Edit1) == "0,000"; }));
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
  EXPECT_FALSE(form.Edit1->isVisible());
  form.chkSaveToFileReq->click();
  ASSERT_TRUE(WaitFor([&] { return Memo() == "1234" && Text(form.Edit4) == ShownTime(); }));

  // The tare command: the scale now reads 0, which is shown but not logged.
  form.Button3->click();
  ASSERT_TRUE(WaitFor([&] { return Memo() == "0"; }));
  SetClock(14, 8);
  ASSERT_TRUE(WaitFor([&] { return Text(form.Edit4) == ShownTime(); }));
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

// A scale whose line carries one byte per character time, 4800 baud, with 30 ms between
// records: every reading shown and logged is a record the scale sent, though the ticks' purges
// fall anywhere in the stream.
TEST_F(DigitModels, Model3PacedScaleGivesOnlyRecordsItSent) {
  StartSimulator(
      {"--model", "3", "--weight", "0.125", "--price", "12.34", "--paced", "--pause", "30"});
  TForm1& form = StartOnModel(3);
  form.chkSaveToFileReq->click();
  std::set<std::string> shown;
  // A tick held up for more than three character times inside a record cannot tell whether
  // the bytes that waited meanwhile followed a silence, and drops the record: on a loaded
  // machine a record may take many ticks to be read, so the bound is generous.
  auto watch = [&](const std::string& until) {
    QElapsedTimer clock;
    clock.start();
    return WaitFor(
        [&] {
          shown.insert(Text(form.Edit1) + " " + Text(form.Edit2) + " " + Text(form.Edit3));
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

}  // namespace
}  // namespace trevalo::test
