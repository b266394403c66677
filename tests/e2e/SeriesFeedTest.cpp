// The weight series from the real window against scale-sim, for each model that gives a
// weight: the readings come with the simulator's weights as a test changes them, judged stable
// by the scale's flag (Wildcat, Kingbird) or by the program's rule (Tiger 15, ICS NT, ICS AW);
// Tiger 15's readings come from the pacer while a window wants them, leaving the fields and the
// results file as they were.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "E2eFixture.h"
#include "form/Clock.h"

namespace trevalo::test {
namespace {

class SeriesFeed : public EndToEnd {
 protected:
  const WeightSeries& Series() { return form_->Logic().Series(); }
  // Waits (generously: the rule needs 2 s of a steady weight) for a reading from index from on
  // that has the weight and judgement; its index, or Size() when none came.
  std::size_t WaitForReading(std::size_t from, double weight, bool stable) {
    std::size_t found = Series().Size();
    WaitFor(
        [&] {
          for (std::size_t i = from; i < Series().Size(); ++i) {
            if (Series().Weight(i) == weight && Series().Stable(i) == stable) {
              found = i;
              return true;
            }
          }
          return false;
        },
        20000);
    return found;
  }
  // Every reading in time order, each of them one of the weights the scale was given, and
  // stamped within the test's run.
  void ExpectOnlyTheseWeights(const std::vector<double>& weights) {
    for (std::size_t i = 0; i < Series().Size(); ++i) {
      EXPECT_NE(std::find(weights.begin(), weights.end(), Series().Weight(i)), weights.end())
          << i << ": " << Series().Weight(i);
      if (i > 0) {
        EXPECT_GE(Series().OffsetMillis(i), Series().OffsetMillis(i - 1));
      }
      EXPECT_GE(Series().UnixMillis(i), started_);
      EXPECT_LE(Series().UnixMillis(i), WallMillis());
    }
  }
  void RunContinuous(int model);
  void RunDigits(int model, const char* first, double firstWeight, const char* second,
                 double secondWeight);

  const std::int64_t started_ = WallMillis();
};

// Wildcat and Kingbird in continuous mode: the scale's motion bit is the judgement.
void SeriesFeed::RunContinuous(int model) {
  Simulator& sim = StartSimulator({"--model", std::to_string(model), "--mode", "continuous",
                                   "--rate", "20", "--weight", "1.234"});
  TForm1& form = StartOnModel(model);
  Pick(form.Get<QComboBox>(Control::cmbBaudRate), "9600");
  Pick(form.Get<QComboBox>(Control::cmbByteSize), "7");
  Pick(form.Get<QComboBox>(Control::cmbParity), "Чет");
  Pick(form.Get<QComboBox>(Control::cmbStop), "2");
  form.Get<QRadioButton>(Control::RadioButton2)->click();

  std::size_t at = WaitForReading(0, 1.234, true);
  ASSERT_LT(at, Series().Size());
  EXPECT_TRUE(Series().At(at).stableByScale);
  EXPECT_EQ(Series().Unit(at), WeightUnit::kKilogram);
  EXPECT_EQ(Series().Raw(at).front(), '\x02');
  sim.Do("unstable");
  at = WaitForReading(at, 1.234, false);
  ASSERT_LT(at, Series().Size());
  sim.Do("weight 2.5");
  at = WaitForReading(at, 2.5, false);
  ASSERT_LT(at, Series().Size());
  sim.Do("stable");
  at = WaitForReading(at, 2.5, true);
  ASSERT_LT(at, Series().Size());
  ExpectOnlyTheseWeights({1.234, 2.5});
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// ICS NT and ICS AW: no flag in the record; a weight is stable after 2 s of it.
void SeriesFeed::RunDigits(int model, const char* first, double firstWeight, const char* second,
                           double secondWeight) {
  Simulator& sim = StartSimulator(
      {"--model", std::to_string(model), "--weight", first, "--price", "12.34", "--rate", "10"});
  StartOnModel(model);
  std::size_t at = WaitForReading(0, firstWeight, false);
  ASSERT_LT(at, Series().Size());
  at = WaitForReading(at, firstWeight, true);
  ASSERT_LT(at, Series().Size());
  EXPECT_GE(Series().UnixMillis(at) - Series().UnixMillis(0), 2000);
  EXPECT_FALSE(Series().At(at).stableByScale);
  EXPECT_EQ(Series().At(at).price.has_value(), model == 3);

  sim.Do(std::string("weight ") + second);
  const std::size_t changed = WaitForReading(at, secondWeight, false);
  ASSERT_LT(changed, Series().Size());
  at = WaitForReading(changed, secondWeight, true);
  ASSERT_LT(at, Series().Size());
  EXPECT_GE(Series().UnixMillis(at) - Series().UnixMillis(changed), 2000);
  ExpectOnlyTheseWeights({firstWeight, secondWeight});
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(SeriesFeed, WildcatContinuous) {
  RunContinuous(1);
}

TEST_F(SeriesFeed, KingbirdContinuous) {
  RunContinuous(2);
}

TEST_F(SeriesFeed, IcsNtDigitRecords) {
  RunDigits(3, "0.125", 0.125, "2.5", 2.5);
}

TEST_F(SeriesFeed, IcsAwWholeWeights) {
  RunDigits(5, "1234", 1234, "56", 56);
}

TEST_F(SeriesFeed, Tiger15IsAskedOnlyWhileWantedAndItsFieldsAndFileStayAsTheyWere) {
  Simulator& sim = StartSimulator({"--model", "0", "--weight", "0.125", "--price", "12.34"});
  TForm1& form = StartProgram(sim.Path(), "");
  Pick(form.Get<QComboBox>(Control::cmbModel), "Mettler Toledo Tiger 15");
  form.Get<QCheckBox>(Control::chkSaveToFileReq)->click();
  form.Get<QPushButton>(Control::Button4)->click();
  ASSERT_EQ(Text(form.Get<QLineEdit>(Control::Edit1)), "0,125");
  const std::string file = ResultsFile("Mettler_toledo_tiger_15.txt");
  ASSERT_FALSE(file.empty());
  const std::vector<std::string> fields = {
      Text(form.Get<QLineEdit>(Control::Edit1)), Text(form.Get<QLineEdit>(Control::Edit2)),
      Text(form.Get<QLineEdit>(Control::Edit3)), Text(form.Get<QLineEdit>(Control::Edit4))};
  ASSERT_EQ(Series().Size(), 1u) << "the information request's answer";

  // Nobody wants readings: the scale is not asked.
  WaitFor([] { return false; }, 700);
  EXPECT_EQ(Series().Size(), 1u);

  form.Logic().WantReadings(true);
  std::size_t at = WaitForReading(1, 0.125, true);
  ASSERT_LT(at, Series().Size());
  EXPECT_EQ(Series().At(at).price, 12.34);
  SetClock(15, 0);
  sim.Do("weight 2.5");
  at = WaitForReading(at, 2.5, false);
  ASSERT_LT(at, Series().Size());
  at = WaitForReading(at, 2.5, true);
  ASSERT_LT(at, Series().Size());
  form.Logic().WantReadings(false);
  const std::size_t size = Series().Size();
  // At most four requests a second.
  const double seconds =
      static_cast<double>(Series().UnixMillis(size - 1) - Series().UnixMillis(1)) / 1000;
  EXPECT_LE(static_cast<double>(size - 2), 4 * seconds + 1);
  WaitFor([] { return false; }, 700);
  EXPECT_LE(Series().Size(), size + 1) << "an answer under way may still come";

  EXPECT_EQ(
      (std::vector<std::string>{
          Text(form.Get<QLineEdit>(Control::Edit1)), Text(form.Get<QLineEdit>(Control::Edit2)),
          Text(form.Get<QLineEdit>(Control::Edit3)), Text(form.Get<QLineEdit>(Control::Edit4))}),
      fields);
  EXPECT_EQ(ResultsFile("Mettler_toledo_tiger_15.txt"), file);
  ExpectOnlyTheseWeights({0.125, 2.5});
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

}  // namespace
}  // namespace trevalo::test
