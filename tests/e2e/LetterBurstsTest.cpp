// Models 1, 2 and 4 from the real window against scale-sim handing the bytes over as real
// hardware does: through a 16550's receive FIFO, 14 bytes at a time, or through a USB adapter
// every 16 ms. Status records are read whole and right whatever the phase of their rhythm
// against the tick, and a report that comes in bursts is one text and one block of the log.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "E2eFixture.h"
#include "protocols/ContinuousOutput.h"

namespace trevalo::test {
namespace {

class LetterBursts : public EndToEnd, public ::testing::WithParamInterface<const char*> {
 protected:
  // Models 1 and 2 as the user sets their line: 7 data bits, even parity, two stop bits.
  static void PickLine(TForm1& form, const char* baud) {
    Pick(form.Get<QComboBox>(Control::cmbBaudRate), baud);
    Pick(form.Get<QComboBox>(Control::cmbByteSize), "7");
    Pick(form.Get<QComboBox>(Control::cmbParity), "Чет");
    Pick(form.Get<QComboBox>(Control::cmbStop), "2");
  }

  Simulator& Start(std::vector<std::string> options) {
    options.insert(options.end(), {"--delivery", GetParam()});
    return StartSimulator(options);
  }

  // Waits while records keep coming for `ms` and gives how many the results file gained; every
  // block in it must be one of known.
  std::size_t LoggedDuring(int ms, const char* file, const std::vector<std::string>& known) {
    const std::size_t before = Records(ResultsFile(file), known).size();
    QElapsedTimer clock;
    clock.start();
    WaitFor([&] { return clock.elapsed() >= ms; }, ms + 5000);
    const std::vector<std::string> records = Records(ResultsFile(file), known);
    for (const std::string& record : records) {
      EXPECT_EQ(record.rfind("unknown", 0), std::string::npos) << record;
    }
    return records.size() - before;
  }
};

// The window's text of a status record in kilograms, gross.
std::string Status(const char* weight, const char* tare = "000.000") {
  return std::string(" ") + weight + " kg B\r\n " + tare + " kg T\r\n";
}

// The report the simulator prints, with the warnings that make it long enough to outlast the
// capture's wait at 9600 baud.
std::string Report(const char* weight, const char* end = "\r\n") {
  auto line = [&](const char* label, const char* value) {
    std::string text = label;
    text.resize(6, ' ');
    const std::string number = value;
    return text + std::string(11 - number.size(), ' ') + number + " kg" + end;
  };
  return line("GROSS", weight) + line("TARE", "0.000") + line("NET", weight) + "OVERLOAD" + end +
         "UNSTABLE" + end + "NOT ZEROED" + end;
}

TEST_P(LetterBursts, Model1RecordsTenASecondAreEachReadRight) {
  Start({"--model", "1", "--mode", "continuous", "--rate", "10", "--weight", "1.234"});
  TForm1& form = StartOnModel(1);
  PickLine(form, "9600");
  form.Get<QRadioButton>(Control::RadioButton2)->click();
  ASSERT_TRUE(form.Get<QCheckBox>(Control::CheckBox1)->isChecked());
  form.Get<QCheckBox>(Control::chkSaveToFileCont)->click();

  for (const auto& [weight, shown] :
       {std::pair{"1.234", "001.234"}, {"2.5", "002.500"}, {"0.75", "000.750"}}) {
    sim_->Do(std::string("weight ") + weight);
    ASSERT_TRUE(WaitFor([&] { return Memo() == AsMemo(Status(shown)); })) << Memo();
  }
  // Ten records a second and ten ticks: before, the phase of the two decided whether any
  // record was read at all. A loaded machine may skip ticks; a third of them is plenty.
  const std::vector<std::string> known = {Block(ShownTime(), Status("001.234")),
                                          Block(ShownTime(), Status("002.500")),
                                          Block(ShownTime(), Status("000.750"))};
  EXPECT_GE(LoggedDuring(3000, "Mettler_toledo_Wildcat.txt", known), 10u);
  EXPECT_EQ(ChecksumErrorCount, 0);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_P(LetterBursts, Model2RecordsBackToBackAt1200BaudAreReadRight) {
  Start({"--model", "2", "--mode", "continuous", "--pause", "0", "--baud", "1200", "--weight",
         "1.234"});
  TForm1& form = StartOnModel(2);
  PickLine(form, "1200");
  form.Get<QRadioButton>(Control::RadioButton2)->click();
  form.Get<QCheckBox>(Control::chkSaveToFileCont)->click();

  ASSERT_TRUE(WaitFor([&] { return Memo() == AsMemo(Status("001.234")); })) << Memo();
  sim_->Do("tare");
  const std::string tared = " 000.000 kg N\r\n 001.234 kg T\r\n";
  ASSERT_TRUE(WaitFor([&] { return Memo() == AsMemo(tared); })) << Memo();
  // About six records a second come at 1200 baud, one after another with no pause.
  const std::vector<std::string> known = {Block(ShownTime(), Status("001.234")),
                                          Block(ShownTime(), tared)};
  EXPECT_GE(LoggedDuring(3000, "Mettler_toledo_Kingbird.txt", known), 6u);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// Each report asked for is shown whole and logged as one block. At 1200 baud the long report
// takes about a second on the line, twice the capture's wait: before, it came in two parts.
TEST_P(LetterBursts, Model4ReportsAreTakenWhole) {
  Start({"--model", "4", "--baud", "1200", "--weight", "1.234", "--overload", "--unstable",
         "--not-zeroed"});
  TForm1& form = StartOnModel(4);
  Pick(form.Get<QComboBox>(Control::cmbBaudRate), "1200");
  form.Get<QCheckBox>(Control::chkSaveToFileReq)->click();

  std::string expected;
  for (const char* weight : {"1.234", "0.500"}) {
    sim_->Do(std::string("weight ") + weight);
    form.Get<QPushButton>(Control::Button4)->click();
    ASSERT_TRUE(WaitFor([&] { return Memo() == AsMemo(Report(weight)); })) << Memo();
    expected += Block(ShownTime(), Report(weight));
  }
  EXPECT_EQ(ResultsFile("Mettler_toledo_Tiger_E.txt"), expected);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_P(LetterBursts, Model1AndModel2ReportsAreTakenWhole) {
  for (const int model : {1, 2}) {
    SCOPED_TRACE(model);
    if (model == 2) {
      TearDown();
      SetUp();
    }
    Simulator& sim = Start({"--model", std::to_string(model), "--baud", "1200", "--weight", "1.234",
                            "--overload", "--unstable", "--not-zeroed"});
    TForm1& form = StartOnModel(model);
    PickLine(form, "1200");
    form.Get<QRadioButton>(Control::RadioButton1)->click();
    form.Get<QCheckBox>(Control::chkSaveToFileReq)->click();
    std::string expected;
    for (const char* weight : {"1.234", "0.500"}) {
      sim.Do(std::string("weight ") + weight);
      if (model == 1) {
        form.Get<QPushButton>(Control::Button4)->click();
      } else {
        sim.Do("report");  // Kingbird prints on its own
      }
      ASSERT_TRUE(WaitFor([&] { return Memo() == AsMemo(Report(weight)); })) << Memo();
      expected += Block(ShownTime(), Report(weight));
    }
    EXPECT_EQ(
        ResultsFile(model == 1 ? "Mettler_toledo_Wildcat.txt" : "Mettler_toledo_Kingbird.txt"),
        expected);
    EXPECT_TRUE(messages_.empty()) << messages_.front();
  }
}

INSTANTIATE_TEST_SUITE_P(Deliveries, LetterBursts, ::testing::Values("fifo:14", "usb:16"),
                         [](const auto& param) {
                           std::string name = param.param;
                           name.erase(name.find(':'), 1);
                           return name;
                         });

}  // namespace
}  // namespace trevalo::test
