// The program's rule of a stable weight: readings within one interval d for the hold time.
#include "weighing/StabilityJudge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace trevalo {
namespace {

struct Step {
  std::int64_t millis;
  double weight;
  bool stable;
};

struct Case {
  const char* name;
  double interval;
  std::int64_t hold;
  std::vector<Step> steps;
};

TEST(StabilityJudgeTest, JudgesEachReadingByTheReadingsOfTheHoldTimeBeforeIt) {
  const std::vector<Case> cases = {
      {"steady for the hold time, not a moment less",
       0.005,
       2000,
       {{0, 1.000, false},
        {1000, 1.000, false},
        {1999, 1.005, false},
        {2000, 1.000, true},
        {2100, 1.005, true}}},
      {"a reading outside the interval starts the run from the readings it agrees with",
       0.005,
       2000,
       {{0, 1.000, false},
        {1000, 1.004, false},
        {2000, 1.010, false},
        {2999, 1.008, false},
        // 1.004 at 1000 is within 0.005 of 1.008 but not of 1.010 at 2000
        {3000, 1.009, false},
        {4000, 1.009, true}}},
      {"decimal weights one interval apart are within it",
       0.001,
       2000,
       {{0, 1.234, false}, {1000, 1.235, false}, {2000, 1.234, true}}},
      {"no interval: the readings must be equal",
       0,
       2000,
       {{0, 5, false}, {1000, 5, false}, {2000, 5, true}, {2100, 5.001, false}}},
      {"a weight creeping by more than d over the hold time never settles",
       0.01,
       2000,
       {{0, 1.000, false},
        {500, 1.003, false},
        {1000, 1.006, false},
        {1500, 1.009, false},
        {2000, 1.012, false},
        {2500, 1.015, false},
        {3000, 1.018, false}}},
      {"a pause longer than the hold time starts again",
       0.005,
       2000,
       {{0, 2, false}, {1000, 2, false}, {2000, 2, true}, {4500, 2, false}, {6500, 2, true}}},
      {"a clock set back starts again",
       0.005,
       2000,
       {{10000, 3, false}, {12000, 3, true}, {11000, 3, false}, {13000, 3, true}}},
      {"a hold time of its own", 0.5, 500, {{0, 10, false}, {400, 10.4, false}, {500, 10.1, true}}},
      {"two readings stamped alike",
       0.005,
       2000,
       {{0, 1, false}, {2000, 1, true}, {2000, 1.2, false}, {4000, 1.2, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StabilityJudge judge(c.interval, c.hold);
    for (const Step& step : c.steps) {
      EXPECT_EQ(judge.Take(step.millis, step.weight), step.stable) << "at " << step.millis;
    }
  }
}

TEST(StabilityJudgeTest, ChangingTheRuleStartsTheJudgementAfresh) {
  StabilityJudge judge;
  EXPECT_EQ(judge.HoldMillis(), 2000);
  EXPECT_EQ(judge.Interval(), 0);
  judge.Take(0, 1);
  EXPECT_TRUE(judge.Take(2000, 1));
  judge.SetInterval(0.01);
  EXPECT_FALSE(judge.Take(2100, 1));
  EXPECT_TRUE(judge.Take(4100, 1.01));
  judge.SetHoldMillis(3000);
  EXPECT_FALSE(judge.Take(4200, 1.01));
  EXPECT_FALSE(judge.Take(7100, 1.01));
  EXPECT_TRUE(judge.Take(7200, 1.01));
}

}  // namespace
}  // namespace trevalo
