#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/TickRules.h"
#include "support/FakeUi.h"

namespace trevalo {
namespace {

test::FakeUi* watched = nullptr;
std::vector<bool> timerOnAfterBox;

void RecordTimerAfterBox() {
  timerOnAfterBox.push_back(watched->timerEnabled);
}

TEST(TickRules, TheBoxAndWhatFollowsItRunWithTheTimerOff) {
  test::FakeUi ui;
  ui.timerEnabled = true;
  watched = &ui;
  timerOnAfterBox.clear();
  ShowWithTimerOff(ui, "first", RecordTimerAfterBox);
  ShowWithTimerOff(ui, "second");
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(ui.timerOnAtMessage, (std::vector<bool>{false, false}));
  EXPECT_EQ(timerOnAfterBox, std::vector<bool>{false});
  EXPECT_EQ(ui.timerSwitches, (std::vector<bool>{false, true, false, true}));
  watched = nullptr;
}

TEST(TickRules, ARunIsReportedOnceEveryLimitFailures) {
  std::int32_t count = 0;
  std::vector<int> reported;
  for (int failure = 1; failure <= 25; ++failure) {
    if (CountReachesLimit(count, 10)) reported.push_back(failure);
  }
  EXPECT_EQ(reported, (std::vector<int>{10, 20}));
  EXPECT_EQ(count, 5);
  // A count left beyond the limit reports at the next failure.
  count = 12;
  EXPECT_TRUE(CountReachesLimit(count, 10));
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace trevalo
