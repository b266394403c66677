// The session's weight series as the window's logic feeds it: every reading the polling tick
// frames, stamped and judged; a new series for another scale; the listeners; and Tiger 15's
// pacer, which asks only while a window wants readings, never inside a handler's wait, and
// touches neither the fields nor the results file.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FormFixture.h"
#include "form/Clock.h"
#include "form/ReadingPacer.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"
#include "support/ProgramState.h"
#include "support/TempDir.h"

namespace trevalo::test {
namespace {

constexpr std::int64_t kStart = 1767261600000;  // 2026-01-01 10:00:00 UTC
const std::string kDataRequest("\0\0\x03", 3);

// Six digits least significant first, and the rest of a record at 12,34 costing 1,54.
std::string DigitRecord(const char* weightLsbFirst) {
  return std::string(weightLsbFirst) + "432100451000";
}

// Wildcat's or Kingbird's status record with its check character, kilograms, point code 4:
// 0012.34 kg.
std::string StatusRecord(bool moving, const char* weight = "001234") {
  const char b = static_cast<char>(0x30 | (moving ? 0x08 : 0));
  std::string record = std::string{'\x02', '\x34', b, '\x20'} + weight + "000000" + "\r";
  unsigned sum = 0;
  for (char byte : record) sum += static_cast<unsigned char>(byte);
  return record + static_cast<char>(128 - (sum & 0x7F));
}

class WeightFeedFormTest : public FormTest {
 protected:
  WeightFeedFormTest() {
    // The wall clock follows the line's virtual one.
    previousClock_ =
        SetWallClock([this] { return kStart + static_cast<std::int64_t>(line_->Now()); });
  }
  ~WeightFeedFormTest() override { SetWallClock(std::move(previousClock_)); }

  void AdvanceTo(std::uint64_t ms) {
    if (line_->Now() < ms) line_->Advance(ms - line_->Now());
  }
  // A digit record after a pause, and the polling ticks of the next 200 ms.
  void TickWithDigits(const std::string& record) {
    const std::uint64_t start = line_->Now();
    line_->ArriveAt(start + 50, record);
    for (std::uint64_t tick = start; tick <= start + 200; tick += 100) {
      AdvanceTo(tick);
      form_->TimerTick(FormTimer::kPolling);
    }
  }
  // Status records that wait for the next polling tick, 100 ms on.
  void TickWithStatus(const std::string& records) {
    line_->Arrive(records);
    line_->Advance(100);
    form_->TimerTick(FormTimer::kPolling);
  }
  const WeightSeries& Series() { return form_->Series(); }
  std::vector<double> Weights() {
    std::vector<double> weights;
    for (std::size_t i = 0; i < Series().Size(); ++i) weights.push_back(Series().Weight(i));
    return weights;
  }
  std::vector<bool> Stability() {
    std::vector<bool> stable;
    for (std::size_t i = 0; i < Series().Size(); ++i) stable.push_back(Series().Stable(i));
    return stable;
  }

  std::function<std::int64_t()> previousClock_;
};

TEST_F(WeightFeedFormTest, DigitRecordsOfTheTicksAreJudgedByTheProgramsRule) {
  struct Case {
    int model;
    const char* steady;
    const char* other;
    double steadyWeight, otherWeight;
  };
  for (const Case& c :
       {Case{3, "521000", "000200", 0.125, 2.0}, Case{5, "432100", "632100", 1234.0, 1236.0}}) {
    SCOPED_TRACE(c.model);
    form_.reset();
    ResetProgramState();
    WriteSettings("[Device]\r\nModelIndex=" + std::to_string(c.model) + "\r\n");
    Start();
    const std::int64_t first = kStart + static_cast<std::int64_t>(line_->Now());
    for (int i = 0; i < 12; ++i) TickWithDigits(DigitRecord(c.steady));
    TickWithDigits(DigitRecord(c.other));
    ASSERT_EQ(Series().Size(), 13u);
    EXPECT_EQ(Series().Weight(0), c.steadyWeight);
    EXPECT_EQ(Series().Weight(12), c.otherWeight);
    // Stamped when read: after the record came, in time order.
    EXPECT_GE(Series().UnixMillis(0), first + 50);
    EXPECT_LE(Series().UnixMillis(12), kStart + static_cast<std::int64_t>(line_->Now()));
    // Stable from the first reading with 2 s of the same weight behind it; the other weight
    // is a change.
    std::size_t settled = 0;
    while (settled < 12 && Series().OffsetMillis(settled) < 2000) ++settled;
    ASSERT_GT(settled, 1u);
    ASSERT_LT(settled, 12u);
    for (std::size_t i = 0; i < 13; ++i) {
      EXPECT_EQ(Series().Stable(i), i >= settled && i < 12) << i;
      if (i > 0) {
        EXPECT_GT(Series().OffsetMillis(i), Series().OffsetMillis(i - 1));
      }
    }
    const WeightSample last = Series().At(12);
    EXPECT_EQ(last.raw, DigitRecord(c.other));
    EXPECT_FALSE(last.stableByScale);
    EXPECT_EQ(last.price.has_value(), c.model == 3);
  }
}

TEST_F(WeightFeedFormTest, StatusRecordsCarryTheScalesOwnFlagAndEveryOneIsTaken) {
  for (int model : {1, 2}) {
    SCOPED_TRACE(model);
    form_.reset();
    ResetProgramState();
    WriteSettings("[Device]\r\nModelIndex=" + std::to_string(model) + "\r\n[Device" +
                  std::to_string(model) + "]\r\nSettingsMode=CONTINUOUS\r\n");
    Start();
    TickWithStatus(StatusRecord(false));
    TickWithStatus(StatusRecord(true, "001300"));
    // Two records in one tick: the window shows the newer, the series keeps both.
    TickWithStatus(StatusRecord(true, "001400") + StatusRecord(false, "001500"));
    ASSERT_EQ(Weights(), (std::vector<double>{12.34, 13.0, 14.0, 15.0}));
    EXPECT_EQ(Stability(), (std::vector<bool>{true, false, false, true}));
    EXPECT_TRUE(Series().At(0).stableByScale);
    EXPECT_EQ(Series().Unit(0), WeightUnit::kKilogram);
    EXPECT_EQ(Series().Raw(3), StatusRecord(false, "001500"));
  }
}

TEST_F(WeightFeedFormTest, ReportsGiveNoReadings) {
  WriteSettings("[Device]\r\nModelIndex=4\r\n");
  Start();
  line_->Arrive("\x02GROSS 12.34 kg\r\nTARE 0.00 kg\r\nNET 12.34 kg\r\n");
  line_->Advance(100);
  form_->TimerTick(FormTimer::kPolling);
  ASSERT_NE(view_.memo.find("GROSS"), std::string::npos) << "the report was taken";
  EXPECT_EQ(Series().Size(), 0u);
}

TEST_F(WeightFeedFormTest, AnotherModelStartsANewSeriesAndListenersHearEachReading) {
  WriteSettings("[Device]\r\nModelIndex=3\r\n");
  Start();
  std::vector<double> heard;
  std::vector<std::size_t> sizes;
  const int id = form_->AddSampleListener([&](const WeightSample& sample) {
    heard.push_back(sample.weight);
    sizes.push_back(form_->Series().Size());  // told after the append
  });
  TickWithDigits(DigitRecord("521000"));
  TickWithDigits(DigitRecord("000200"));
  const std::uint64_t generation = Series().Generation();

  // Kingbird in continuous mode on the same port: until its first reading the earlier series
  // stays; then a new one holds only Kingbird's.
  WriteSettings("[Device]\r\nModelIndex=3\r\n[Device2]\r\nSettingsMode=CONTINUOUS\r\n");
  Pick(Control::cmbModel, 2);
  EXPECT_EQ(Series().Size(), 2u);
  TickWithStatus(StatusRecord(false));
  EXPECT_NE(Series().Generation(), generation);
  EXPECT_EQ(Weights(), (std::vector<double>{12.34}));
  EXPECT_EQ(heard, (std::vector<double>{0.125, 2.0, 12.34}));
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 2, 1}));

  form_->RemoveSampleListener(id);
  TickWithStatus(StatusRecord(false));
  EXPECT_EQ(Series().Size(), 2u);
  EXPECT_EQ(heard.size(), 3u);
}

TEST_F(WeightFeedFormTest, TheStabilityRuleTakesTheScalesInterval) {
  WriteSettings("[Device]\r\nModelIndex=3\r\n");
  Start();
  // A weight that wanders by 5 g: stable by d = 5 g held 1 s, never by the record's own 1 g.
  const auto wander = [&](const char* a, const char* b) {
    for (int i = 0; i < 10; ++i) TickWithDigits(DigitRecord(i % 2 == 0 ? a : b));
  };
  form_->SetStabilityRule(std::nullopt, 1000);
  wander("000100", "500100");
  EXPECT_EQ(Stability(), std::vector<bool>(10, false));

  form_->SetStabilityRule(0.005, 1000);
  const std::size_t from = Series().Size();
  wander("000100", "500100");
  // Stable from the first reading with 1 s of them behind it.
  for (std::size_t i = from; i < Series().Size(); ++i) {
    const bool held = Series().OffsetMillis(i) - Series().OffsetMillis(from) >= 1000;
    EXPECT_EQ(Series().Stable(i), held) << i;
  }
  EXPECT_TRUE(Series().Stable(Series().Size() - 1));
  // By 6 g it never settles (its first reading, 1,000 again, still belongs to the steady run).
  const std::size_t moving = Series().Size();
  wander("000100", "600100");
  EXPECT_TRUE(Series().Stable(moving));
  for (std::size_t i = moving + 1; i < Series().Size(); ++i) {
    EXPECT_FALSE(Series().Stable(i)) << i;
  }
}

class PacerTest : public WeightFeedFormTest {
 protected:
  PacerTest() {
    WriteSettings("[Device]\r\nModelIndex=0\r\n");
    // Tiger 15 answers every data request at once with the weight it has now.
    line_->onWrite = [this](FakeLine& line, const std::string& written) {
      if (written == kDataRequest && answering_) line.Arrive(DigitRecord(weight_));
    };
  }
  int Requests() const {
    int count = 0;
    for (std::size_t at = line_->written.find(kDataRequest); at != std::string::npos;
         at = line_->written.find(kDataRequest, at + kDataRequest.size())) {
      ++count;
    }
    return count;
  }
  // The pacer's timer for ms milliseconds, as the view runs it.
  void Pace(std::uint64_t ms) {
    const std::uint64_t end = line_->Now() + ms;
    while (line_->Now() < end) {
      line_->Advance(ReadingPacer::kTickMillis);
      if (view_.TimerRunning(FormTimer::kReadings)) form_->TimerTick(FormTimer::kReadings);
    }
  }
  const char* weight_ = "521000";  // 0.125
  bool answering_ = true;
};

TEST_F(PacerTest, AsksOnlyWhileWantedAndLeavesTheFieldsAndTheResultsFileAlone) {
  Start();
  ASSERT_FALSE(view_.TimerRunning(FormTimer::kPolling));
  Toggle(Control::chkSaveToFileReq);
  Click(Control::Button4);  // one reading shown and logged, as the user asked for it
  ASSERT_EQ(view_.At(Control::Edit1).text, "0,125");
  const std::string file = ReadFileBytes(DeviceSettings.DataFileName);
  ASSERT_FALSE(file.empty());
  const std::vector<std::string> fields = {
      view_.At(Control::Edit1).text, view_.At(Control::Edit2).text, view_.At(Control::Edit3).text,
      view_.At(Control::Edit4).text};
  EXPECT_EQ(Series().Size(), 1u) << "the information request's answer is a reading too";

  // Nobody wants readings: nothing is asked.
  int requests = Requests();
  Pace(1000);
  EXPECT_EQ(Requests(), requests);

  weight_ = "000200";  // 2.000 kg now
  form_->WantReadings(true);
  EXPECT_TRUE(view_.TimerRunning(FormTimer::kReadings));
  Pace(2000);
  // Four a second, each answered and taken.
  const int asked = Requests() - requests;
  EXPECT_EQ(asked, 8);
  ASSERT_EQ(Series().Size(), 1u + static_cast<std::size_t>(asked));
  EXPECT_EQ(Series().Weight(Series().Size() - 1), 2.0);
  EXPECT_EQ(Series().At(Series().Size() - 1).price, 12.34);

  EXPECT_EQ(
      (std::vector<std::string>{view_.At(Control::Edit1).text, view_.At(Control::Edit2).text,
                                view_.At(Control::Edit3).text, view_.At(Control::Edit4).text}),
      fields);
  EXPECT_EQ(ReadFileBytes(DeviceSettings.DataFileName), file);
  EXPECT_TRUE(view_.boxes.empty());

  // Two windows want readings; the pacer stops when both are done.
  form_->WantReadings(true);
  form_->WantReadings(false);
  EXPECT_TRUE(view_.TimerRunning(FormTimer::kReadings));
  form_->WantReadings(false);
  EXPECT_FALSE(view_.TimerRunning(FormTimer::kReadings));
  requests = Requests();
  Pace(1000);
  EXPECT_EQ(Requests(), requests);
}

TEST_F(PacerTest, NeverRunsInsideABox) {
  Start();
  form_->WantReadings(true);
  Pace(500);
  int requestsInside = -1;
  view_.onBox = [&](const FakeBox&) {
    const int before = Requests();
    for (int i = 0; i < 10; ++i) {
      line_->Advance(ReadingPacer::kTickMillis);
      form_->TimerTick(FormTimer::kReadings);
    }
    requestsInside = Requests() - before;
  };
  Type(Control::Edit2, "abc");
  Click(Control::Button1);
  ASSERT_EQ(view_.boxes.size(), 1u);
  EXPECT_EQ(requestsInside, 0);
  // Once the box is closed it asks again.
  const int before = Requests();
  Pace(500);
  EXPECT_GT(Requests(), before);
}

TEST_F(PacerTest, NeverRunsInsideAHandlersWait) {
  Start();
  form_->WantReadings(true);
  Pace(500);
  const std::size_t size = Series().Size();
  int requestsInside = -1;
  // The pacer's timer fires all through the information request's wait.
  view_.onDelay = [&](std::uint32_t ms) {
    const int before = Requests();
    for (std::uint32_t t = 0; t < ms; t += ReadingPacer::kTickMillis) {
      line_->Advance(ReadingPacer::kTickMillis);
      form_->TimerTick(FormTimer::kReadings);
    }
    requestsInside = Requests() - before;
  };
  weight_ = "000300";
  Click(Control::Button4);
  EXPECT_EQ(requestsInside, 0);
  // The request's own answer was read by the request, and shown.
  EXPECT_EQ(view_.At(Control::Edit1).text, "3,000");
  EXPECT_EQ(Series().Size(), size + 1);
}

TEST_F(PacerTest, GivesUpAnUnansweredRequestAndAsksAgain) {
  Start();
  answering_ = false;
  form_->WantReadings(true);
  // The first request goes at the first tick; its answer is awaited for kAnswerMicros.
  Pace(ReadingPacer::kAnswerMicros / 1000 - ReadingPacer::kTickMillis);
  EXPECT_EQ(Requests(), 2) << "the start-up's, and the pacer's first still awaited";
  Pace(3 * ReadingPacer::kTickMillis);
  EXPECT_EQ(Requests(), 3);
  EXPECT_EQ(Series().Size(), 0u);
  // A late answer in pieces is still taken whole.
  line_->onWrite = [this](FakeLine& line, const std::string& written) {
    if (written != kDataRequest) return;
    line.ArriveAt(line.Now() + 60, DigitRecord(weight_).substr(0, 7));
    line.ArriveAt(line.Now() + 130, DigitRecord(weight_).substr(7));
  };
  const std::size_t size = Series().Size();
  Pace(ReadingPacer::kAnswerMicros / 1000 + 300);
  ASSERT_GT(Series().Size(), size);
  EXPECT_EQ(Series().Weight(size), 0.125);
  EXPECT_EQ(Series().Raw(size), DigitRecord("521000"));
}

}  // namespace
}  // namespace trevalo::test
