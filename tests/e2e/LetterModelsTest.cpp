// Models 1, 2 and 4 from the real window against scale-sim: letter commands, printed reports,
// continuous status records, a noisy line, and the text blocks of the results file.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "E2eFixture.h"
#include "protocols/ContinuousOutput.h"

namespace trevalo::test {
namespace {

class LetterModels : public EndToEnd {
 protected:
  // The line settings of models 1 and 2 as the user picks them: 9600 baud, 7 data bits, even
  // parity, two stop bits.
  static void PickLine(TForm1& form) {
    Pick(form.Get<QComboBox>(Control::cmbBaudRate), "9600");
    Pick(form.Get<QComboBox>(Control::cmbByteSize), "7");
    Pick(form.Get<QComboBox>(Control::cmbParity), "Чет");
    Pick(form.Get<QComboBox>(Control::cmbStop), "2");
  }
};

// The report the simulator prints: gross, tare and net, kilograms with three decimals.
std::string Report(const char* gross, const char* tare, const char* net) {
  auto line = [](const char* label, const char* value) {
    std::string text = label;
    text.resize(6, ' ');
    const std::string number = value;
    return text + std::string(11 - number.size(), ' ') + number + " kg\r\n";
  };
  return line("GROSS", gross) + line("TARE", tare) + line("NET", net);
}

// The window's text of a status record: weight line, tare line, warnings.
std::string Status(const char* weight, const char* tare, const char* unit, char netOrGross,
                   const char* warnings = "") {
  return std::string(" ") + weight + " " + unit + " " + netOrGross + "\r\n " + tare + " " + unit +
         " T\r\n" + Cp1251(warnings);
}

TEST_F(LetterModels, Model1RequestReportsShowAndLogWhatTareZeroAndClearDid) {
  StartSimulator({"--model", "1", "--weight", "1.234"});
  TForm1& form = StartOnModel(1);
  PickLine(form);
  form.Get<QRadioButton>(Control::RadioButton1)->click();
  ASSERT_TRUE(form.Get<QRadioButton>(Control::RadioButton1)->isChecked());
  ASSERT_TRUE(form.Get<QPushButton>(Control::Button4)->isEnabled());
  form.Get<QCheckBox>(Control::chkSaveToFileReq)->click();

  std::string expectedFile;
  auto request = [&](int minute, const std::string& report) {
    SetClock(15, minute);
    form.Get<QPushButton>(Control::Button4)->click();
    EXPECT_TRUE(WaitFor([&] {
      return Memo() == AsMemo(report) && Text(form.Get<QLineEdit>(Control::Edit4)) == ShownTime();
    })) << Memo();
    expectedFile += Block(ShownTime(), report);
  };
  request(0, Report("1.234", "0.000", "1.234"));
  form.Get<QPushButton>(Control::Button3)->click();  // T: tare
  request(1, Report("1.234", "1.234", "0.000"));
  form.Get<QPushButton>(Control::Button5)->click();  // Z: zero
  request(2, Report("0.000", "1.234", "-1.234"));
  form.Get<QPushButton>(Control::Button1)->click();  // C: clear the tare
  request(3, Report("0.000", "0.000", "0.000"));

  EXPECT_EQ(ResultsFile("Mettler_toledo_Wildcat.txt"), expectedFile);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(LetterModels, Model1ContinuousWithAndWithoutTheCheckCharacter) {
  StartSimulator({"--model", "1", "--mode", "continuous", "--rate", "50", "--weight", "1.234"});
  TForm1& form = StartOnModel(1);
  PickLine(form);
  form.Get<QRadioButton>(Control::RadioButton2)->click();
  ASSERT_TRUE(form.Get<QCheckBox>(Control::CheckBox1)->isChecked());
  EXPECT_FALSE(form.Get<QPushButton>(Control::Button4)->isEnabled());
  form.Get<QCheckBox>(Control::chkSaveToFileCont)->click();
  QElapsedTimer clock;
  clock.start();

  const std::string gross = Status("001.234", "000.000", "kg", 'B');
  ASSERT_TRUE(WaitFor([&] { return Memo() == AsMemo(gross); })) << Memo();
  // Tare acts on the scale, and the next records say so. Records that piled up in the
  // meantime (over 60 of them by now) would hold the change back for seconds.
  WaitFor([&] { return clock.elapsed() >= 1500; });
  form.Get<QPushButton>(Control::Button3)->click();
  const std::string net = Status("000.000", "001.234", "kg", 'N');
  ASSERT_TRUE(WaitFor([&] { return Memo() == AsMemo(net); }, 2500)) << Memo();

  // Without the check character: the program first, so no record fails a test meanwhile.
  form.Get<QCheckBox>(Control::CheckBox1)->click();
  ASSERT_FALSE(form.Get<QCheckBox>(Control::CheckBox1)->isChecked());
  sim_->Do("checksum off");
  SetClock(14, 8);
  ASSERT_TRUE(WaitFor([&] { return Text(form.Get<QLineEdit>(Control::Edit4)) == ShownTime(); }));
  EXPECT_EQ(Memo(), AsMemo(net));
  // Model 1 shows grams.
  sim_->Do("unit g");
  const std::string grams = Status("000.000", "001.234", "g", 'N');
  ASSERT_TRUE(WaitFor([&] { return Memo() == AsMemo(grams); })) << Memo();
  const qint64 elapsed = clock.elapsed();

  const std::string file = ResultsFile("Mettler_toledo_Wildcat.txt");
  const std::vector<std::string> known = {
      Block("05.03.09 14:07", gross), Block("05.03.09 14:07", net), Block("05.03.09 14:08", net),
      Block("05.03.09 14:08", grams)};
  EXPECT_EQ(DistinctRecords(file, known), known);
  // Fifty records a second arrive; one is shown per tick and the rest are dropped.
  EXPECT_LE(static_cast<qint64>(Records(file, known).size()), elapsed / 90 + 2);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(LetterModels, Model1NoisyLineShowsOnlyValidRecords) {
  // The scale sends records only when told to; the program listens in continuous mode.
  Simulator& sim = StartSimulator({"--model", "1", "--weight", "1"});
  TForm1& form = StartOnModel(1);
  form.Get<QRadioButton>(Control::RadioButton2)->click();
  ASSERT_TRUE(form.Get<QCheckBox>(Control::CheckBox1)->isChecked());
  form.Get<QCheckBox>(Control::chkSaveToFileCont)->click();

  auto text = [](const char* weight) { return Status(weight, "000.000", "kg", 'B'); };
  // A record can fall in with noise still on the line; the scale sends it again until shown.
  auto sendUntilShown = [&](const char* weight) {
    for (int attempt = 0; attempt < 10; ++attempt) {
      sim.Do("record");
      if (WaitFor([&] { return Memo() == AsMemo(text(weight)); }, 700)) return true;
    }
    return false;
  };
  ASSERT_TRUE(sendUntilShown("001.000"));
  // A record cut short: the read times out part-way and the check fails.
  sim.Do("weight 2");
  sim.Do("short 10");
  ASSERT_TRUE(sendUntilShown("002.000"));
  // Garbage between records.
  sim.Do("weight 3");
  sim.Do("garbage 40");
  ASSERT_TRUE(sendUntilShown("003.000"));
  // A record with a wrong check character.
  sim.Do("weight 4");
  sim.Do("corrupt");
  sim.Do("weight 5");
  ASSERT_TRUE(sendUntilShown("005.000"));

  const std::vector<std::string> valid = {AsMemo(text("001.000")), AsMemo(text("002.000")),
                                          AsMemo(text("003.000")), AsMemo(text("005.000"))};
  EXPECT_EQ(MemoHistory(), valid);
  std::vector<std::string> blocks;
  for (const char* weight : {"001.000", "002.000", "003.000", "005.000"}) {
    blocks.push_back(Block("05.03.09 14:07", text(weight)));
  }
  EXPECT_EQ(DistinctRecords(ResultsFile("Mettler_toledo_Wildcat.txt"), blocks), blocks);
  EXPECT_LT(ChecksumErrorCount, 10);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(LetterModels, Model2ContinuousRecords) {
  StartSimulator(
      {"--model", "2", "--mode", "continuous", "--rate", "50", "--weight", "1.234", "--overload"});
  TForm1& form = StartOnModel(2);
  PickLine(form);
  form.Get<QRadioButton>(Control::RadioButton2)->click();
  EXPECT_FALSE(form.Get<QCheckBox>(Control::CheckBox1)->isChecked());
  EXPECT_FALSE(form.Get<QPushButton>(Control::Button4)->isEnabled());
  form.Get<QCheckBox>(Control::chkSaveToFileCont)->click();
  QElapsedTimer clock;
  clock.start();

  // The warning goes to the file in Windows-1251.
  const std::string kilograms = Status("001.234", "000.000", "kg", 'B', "Перевес ");
  ASSERT_TRUE(WaitFor([&] { return Memo() == AsMemo(kilograms); })) << Memo();
  EXPECT_EQ(Memo(), " 001.234 kg B\n 000.000 kg T\nПеревес ");
  // Model 2 does not know grams: the unit bit alone says pounds. The change shows at once,
  // not behind the records that came meanwhile.
  WaitFor([&] { return clock.elapsed() >= 1500; });
  sim_->Do("unit g");
  const std::string pounds = Status("001.234", "000.000", "lb", 'B', "Перевес ");
  ASSERT_TRUE(WaitFor([&] { return Memo() == AsMemo(pounds); }, 2500)) << Memo();
  SetClock(14, 8);
  ASSERT_TRUE(WaitFor([&] { return Text(form.Get<QLineEdit>(Control::Edit4)) == ShownTime(); }));
  const qint64 elapsed = clock.elapsed();

  const std::string file = ResultsFile("Mettler_toledo_Kingbird.txt");
  const std::vector<std::string> known = {Block("05.03.09 14:07", kilograms),
                                          Block("05.03.09 14:07", pounds),
                                          Block("05.03.09 14:08", pounds)};
  EXPECT_EQ(DistinctRecords(file, known), known);
  EXPECT_LE(static_cast<qint64>(Records(file, known).size()), elapsed / 90 + 2);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(LetterModels, Model2RequestModeReportFramedWithStxAndLineFeeds) {
  Simulator& sim = StartSimulator({"--model", "2", "--weight", "1.234"});
  TForm1& form = StartOnModel(2);
  PickLine(form);
  form.Get<QRadioButton>(Control::RadioButton1)->click();
  ASSERT_TRUE(form.Get<QRadioButton>(Control::RadioButton1)->isChecked());
  form.Get<QCheckBox>(Control::chkSaveToFileReq)->click();

  // The scale pads each line with a space that the LF turns into CR.
  sim.Do("report");
  const std::string first = Report("1.234", "0.000", "1.234");
  ASSERT_TRUE(WaitFor([&] { return Memo() == AsMemo(first); })) << Memo();
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit4)), "05.03.09 14:07");
  sim.Do("weight 3");
  SetClock(14, 8);
  sim.Do("report");
  const std::string second = Report("3.000", "0.000", "3.000");
  ASSERT_TRUE(WaitFor([&] { return Memo() == AsMemo(second); })) << Memo();

  EXPECT_EQ(ResultsFile("Mettler_toledo_Kingbird.txt"),
            Block("05.03.09 14:07", first) + Block("05.03.09 14:08", second));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(LetterModels, Model4ReportAfterInformationRequest) {
  Simulator& sim = StartSimulator({"--model", "4", "--weight", "1.234"});
  TForm1& form = StartOnModel(4);
  Pick(form.Get<QComboBox>(Control::cmbBaudRate), "9600");
  EXPECT_FALSE(form.Get<QComboBox>(Control::cmbByteSize)->isEnabled());
  form.Get<QCheckBox>(Control::chkSaveToFileReq)->click();

  form.Get<QPushButton>(Control::Button4)->click();
  const std::string first = Report("1.234", "0.000", "1.234");
  ASSERT_TRUE(WaitFor([&] { return Memo() == AsMemo(first); })) << Memo();
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit4)), "05.03.09 14:07");

  sim.Do("weight 0.5");
  sim.Do("unstable");
  SetClock(14, 8);
  form.Get<QPushButton>(Control::Button4)->click();
  const std::string second = Report("0.500", "0.000", "0.500") + "UNSTABLE\r\n";
  ASSERT_TRUE(WaitFor([&] { return Memo() == AsMemo(second); })) << Memo();

  EXPECT_EQ(ResultsFile("Mettler_toledo_Tiger_E.txt"),
            Block("05.03.09 14:07", first) + Block("05.03.09 14:08", second));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

}  // namespace
}  // namespace trevalo::test
