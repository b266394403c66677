#include "serial/ReadDeadline.h"

#include <gtest/gtest.h>

namespace trevalo {
namespace {

using std::chrono::milliseconds;
using Nanos = std::chrono::nanoseconds;

// The deadline on a clock the test moves by hand.
class ReadDeadlineTest : public ::testing::Test {
 protected:
  ReadDeadline Start(const PortTimeouts& timeouts, std::uint32_t n) {
    return ReadDeadline(timeouts, n, [this] { return now; });
  }
  Nanos now = milliseconds(5000);  // any epoch
};

TEST_F(ReadDeadlineTest, TotalRunsFromTheStartAndGrowsWithTheCount) {
  ReadDeadline deadline = Start({0, 4, 150, 0, 0}, 18);  // 4 x 18 + 150 = 222 ms
  EXPECT_EQ(deadline.Left(), milliseconds(222));
  now += milliseconds(221);
  EXPECT_EQ(deadline.Left(), milliseconds(1));
  EXPECT_FALSE(deadline.Expired());
  // Bytes do not move the total.
  deadline.BytesTaken();
  EXPECT_EQ(deadline.Left(), milliseconds(1));
  now += milliseconds(1);
  EXPECT_TRUE(deadline.Expired());
  now += milliseconds(50);
  EXPECT_EQ(deadline.Left(), milliseconds(-50));

  EXPECT_EQ(Start({0, 0, 150, 0, 0}, 18).Left(), milliseconds(150)) << "constant alone";
  EXPECT_EQ(Start({0, 4, 0, 0, 0}, 18).Left(), milliseconds(72)) << "multiplier alone";
}

TEST_F(ReadDeadlineTest, IntervalRunsFromTheLastByteOnlyOnceOneCame) {
  ReadDeadline deadline = Start({10, 4, 150, 0, 0}, 18);
  // No byte yet: only the total counts, however long the wait.
  now += milliseconds(100);
  EXPECT_EQ(deadline.Left(), milliseconds(122));
  deadline.BytesTaken();
  EXPECT_EQ(deadline.Left(), milliseconds(10));
  now += milliseconds(9);
  deadline.BytesTaken();  // the next byte within the interval starts it again
  now += milliseconds(9);
  EXPECT_EQ(deadline.Left(), milliseconds(1));
  now += milliseconds(1);
  EXPECT_TRUE(deadline.Expired());

  // Near the end of the total, the total ends it first.
  ReadDeadline late = Start({10, 4, 150, 0, 0}, 18);
  now += milliseconds(215);
  late.BytesTaken();
  EXPECT_EQ(late.Left(), milliseconds(7));
}

// Zero means "not used"; with no rule left, the wait has no bound.
TEST_F(ReadDeadlineTest, ZeroMeansNoTimeOut) {
  ReadDeadline none = Start({0, 0, 0, 0, 0}, 18);
  EXPECT_FALSE(none.Left().has_value());
  none.BytesTaken();
  now += milliseconds(1'000'000);
  EXPECT_FALSE(none.Left().has_value()) << "all zero: waits for all n bytes";

  // Interval alone: unbounded until the first byte, then the interval.
  ReadDeadline intervalOnly = Start({20, 0, 0, 0, 0}, 18);
  now += milliseconds(1'000'000);
  EXPECT_FALSE(intervalOnly.Left().has_value());
  intervalOnly.BytesTaken();
  EXPECT_EQ(intervalOnly.Left(), milliseconds(20));
}

TEST_F(ReadDeadlineTest, MaxdwordIntervalWithoutTotalReturnsAtOnce) {
  ReadDeadline deadline = Start({kMaxDword, 0, 0, 0, 0}, 18);
  EXPECT_TRUE(deadline.Expired());
  EXPECT_EQ(deadline.Left(), Nanos::zero());
}

TEST_F(ReadDeadlineTest, MaxdwordIntervalAndMultiplierWaitForTheFirstByteOnly) {
  ReadDeadline deadline = Start({kMaxDword, kMaxDword, 300, 0, 0}, 18);
  EXPECT_EQ(deadline.Left(), milliseconds(300)) << "not 4 billion x 18";
  now += milliseconds(120);
  EXPECT_EQ(deadline.Left(), milliseconds(180));
  deadline.BytesTaken();
  EXPECT_TRUE(deadline.Expired()) << "a byte came: return with it";

  ReadDeadline silent = Start({kMaxDword, kMaxDword, 300, 0, 0}, 18);
  now += milliseconds(300);
  EXPECT_TRUE(silent.Expired());

  // A constant of zero leaves the ordinary rules in force: a byte does not end the read.
  ReadDeadline ordinary = Start({kMaxDword, kMaxDword, 0, 0, 0}, 1);
  ordinary.BytesTaken();
  EXPECT_FALSE(ordinary.Expired());
  EXPECT_EQ(Start({kMaxDword, 0, 300, 0, 0}, 18).Left(), milliseconds(300));
}

TEST_F(ReadDeadlineTest, HugeRecordsStayInRange) {
  ReadDeadline deadline = Start({kMaxDword, kMaxDword, kMaxDword, 0, 0}, 1001);
  const auto left = deadline.Left();
  ASSERT_TRUE(left.has_value());
  EXPECT_GT(*left, milliseconds(24LL * 3600 * 1000)) << "longer than a day";
  EXPECT_GT(*left, Nanos::zero()) << "no overflow into the past";
}

}  // namespace
}  // namespace trevalo
