// Models 0, 3 and 5 from the real window against scale-sim: the three-byte commands, the
// 18-digit records, what the window shows and the value lines of the results file.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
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

// A scale that sends without pauses: each tick takes the 18 bytes after its purge as one
// record, wherever in the stream they begin, so what is shown is the record read from some
// byte of it onwards, and never more than one record per tick.
TEST_F(DigitModels, Model5PauselessOneCompleteRecordPerTick) {
  StartSimulator({"--model", "5", "--weight", "1234", "--pauseless"});
  TForm1& form = StartOnModel(5);
  const std::string record = "432100000000000000";
  std::set<std::string> possible;
  for (std::size_t start = 0; start < record.size(); ++start) {
    const std::string turned = record.substr(start) + record.substr(0, start);
    long weight = 0;
    for (int i = 5; i >= 0; --i) weight = weight * 10 + (turned[i] - '0');
    possible.insert(std::to_string(weight));
  }

  form.chkSaveToFileReq->click();
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(
      WaitFor([&] { return !ResultsFile("ICS_AW.txt").empty() && clock.elapsed() >= 1500; }));
  const qint64 elapsed = clock.elapsed();

  for (const std::string& shown : MemoHistory()) EXPECT_TRUE(possible.count(shown)) << shown;
  std::vector<std::string> lines;
  for (const std::string& weight : possible) {
    if (weight != "0") lines.push_back("05.03.09 14:07\t" + weight + "\r\n");
  }
  const std::vector<std::string> logged = Records(ResultsFile("ICS_AW.txt"), lines);
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back().rfind("unknown", 0), std::string::npos) << logged.back();
  // Ticks come at most about every 100 ms (a coarse timer may fire a little early).
  EXPECT_LE(static_cast<qint64>(logged.size()), elapsed / 90 + 2);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

}  // namespace
}  // namespace trevalo::test
