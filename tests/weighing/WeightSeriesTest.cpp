// The series keeps every field of a reading, in little memory, across its blocks; times from
// its start, in order; the oldest readings go past its limit.
#include "weighing/WeightSeries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace trevalo {
namespace {

constexpr std::int64_t kStart = 1767261600000;  // 2026-01-01 10:00:00 UTC

WeightSample Sample(std::int64_t millis, double weight, std::string raw = "125000432100451000") {
  WeightSample s;
  s.unixMillis = millis;
  s.weight = weight;
  s.raw = std::move(raw);
  return s;
}

void ExpectSame(const WeightSample& a, const WeightSample& b) {
  EXPECT_EQ(a.unixMillis, b.unixMillis);
  EXPECT_EQ(a.weight, b.weight);
  EXPECT_EQ(a.stable, b.stable);
  EXPECT_EQ(a.stableByScale, b.stableByScale);
  EXPECT_EQ(a.overload, b.overload);
  EXPECT_EQ(a.unit, b.unit);
  EXPECT_EQ(a.price, b.price);
  EXPECT_EQ(a.cost, b.cost);
  EXPECT_EQ(a.raw, b.raw);
}

TEST(WeightSeriesTest, KeepsEveryFieldOfEachReadingAcrossBlocks) {
  // The kinds of reading the models give, round and round past several blocks.
  std::vector<WeightSample> kinds(5);
  kinds[0] = Sample(0, 0.125);  // Tiger 15, ICS NT: price and cost, stability by the rule
  kinds[0].price = 12.34;
  kinds[0].cost = 1.54;
  kinds[0].stable = true;
  kinds[0].unit = WeightUnit::kKilogram;
  kinds[1] = Sample(0, 1234, "432100999999999999");  // ICS AW: a whole number, no unit
  kinds[2] = Sample(0, -12.34);                      // Wildcat: the scale's flag, pounds, overload
  kinds[2].raw = std::string(
      "\x02\x34\x3E\x20"
      "001234000500\r\x1d",
      18);
  kinds[2].stableByScale = true;
  kinds[2].overload = true;
  kinds[2].unit = WeightUnit::kPound;
  kinds[3] = Sample(0, 0.5, std::string("\0\xff\xc2\r\n", 5));  // bytes of every kind
  kinds[3].unit = WeightUnit::kGram;
  kinds[3].price = 0.0;         // a price of zero is a price
  kinds[4] = Sample(0, 7, "");  // no record at all
  kinds[4].cost = 3.0;

  WeightSeries series;
  const std::size_t count = 2 * WeightSeries::kBlockReadings + 17;
  for (std::size_t i = 0; i < count; ++i) {
    WeightSample s = kinds[i % kinds.size()];
    s.unixMillis = kStart + 100 * static_cast<std::int64_t>(i);
    s.weight += static_cast<double>(i);
    series.Append(s);
  }
  ASSERT_EQ(series.Size(), count);
  EXPECT_EQ(series.StartMillis(), kStart);
  for (std::size_t i :
       {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4},
        WeightSeries::kBlockReadings - 1, WeightSeries::kBlockReadings,
        WeightSeries::kBlockReadings + 1, count - 1}) {
    SCOPED_TRACE(i);
    WeightSample expected = kinds[i % kinds.size()];
    expected.unixMillis = kStart + 100 * static_cast<std::int64_t>(i);
    expected.weight += static_cast<double>(i);
    const WeightSample got = series.At(i);
    ExpectSame(got, expected);
    // The fast accessors agree with the whole reading.
    EXPECT_EQ(series.OffsetMillis(i), 100 * i);
    EXPECT_EQ(series.UnixMillis(i), expected.unixMillis);
    EXPECT_EQ(series.Weight(i), expected.weight);
    EXPECT_EQ(series.Stable(i), expected.stable);
    EXPECT_EQ(series.Unit(i), expected.unit);
    EXPECT_EQ(series.Raw(i), expected.raw);
    EXPECT_EQ((series.Flags(i) & reading_flag::kOverload) != 0, expected.overload);
  }
}

TEST(WeightSeriesTest, TimesCountFromTheFirstReadingAndNeverGoBack) {
  WeightSeries series;
  EXPECT_EQ(series.StartMillis(), 0);
  for (std::int64_t t : {0, 100, 100, 250, 200, 1000}) series.Append(Sample(kStart + t, 1));
  // A clock set back keeps the reading at the time of the one before.
  const std::vector<std::uint32_t> expected = {0, 100, 100, 250, 250, 1000};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(series.OffsetMillis(i), expected[i]) << i;
  }
  struct Case {
    std::uint32_t offset;
    std::size_t first;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{100, 1}, Case{101, 3}, Case{250, 3},
                        Case{251, 5}, Case{1000, 5}, Case{1001, 6}}) {
    EXPECT_EQ(series.FirstAtOrAfter(c.offset), c.first) << c.offset;
  }
}

TEST(WeightSeriesTest, ClearStartsANewSeriesThatReadersNotice) {
  WeightSeries series;
  series.Append(Sample(kStart, 1));
  series.Append(Sample(kStart + 100, 2));
  const std::uint64_t generation = series.Generation();
  series.Clear();
  EXPECT_TRUE(series.Empty());
  EXPECT_NE(series.Generation(), generation);
  series.Append(Sample(kStart + 5000, 3));
  EXPECT_EQ(series.StartMillis(), kStart + 5000);
  EXPECT_EQ(series.OffsetMillis(0), 0u);
  EXPECT_EQ(series.Weight(0), 3);
}

TEST(WeightSeriesTest, ReadingsBeyondOffsetRangeStartTheSeriesAgain) {
  WeightSeries series;
  series.Append(Sample(kStart, 1));
  const std::int64_t late = kStart + std::int64_t{1} + 0xFFFFFFFFLL;  // 49.7 days on
  const std::uint64_t generation = series.Generation();
  series.Append(Sample(late, 2));
  ASSERT_EQ(series.Size(), 1u);
  EXPECT_NE(series.Generation(), generation);
  EXPECT_EQ(series.UnixMillis(0), late);
  EXPECT_EQ(series.Weight(0), 2);
}

TEST(WeightSeriesTest, PastItsLimitTheOldestBlockGoes) {
  WeightSeries series;
  series.SetLimit(1);  // raised to two blocks
  ASSERT_EQ(series.Limit(), 2 * WeightSeries::kBlockReadings);
  const std::size_t total = 3 * WeightSeries::kBlockReadings + 5;
  for (std::size_t i = 0; i < total; ++i) {
    series.Append(Sample(kStart + static_cast<std::int64_t>(i) * 100, static_cast<double>(i),
                         std::to_string(i)));
  }
  // Two blocks were full when the third and the fourth began.
  EXPECT_EQ(series.Dropped(), 2 * WeightSeries::kBlockReadings);
  EXPECT_EQ(series.Dropped() + series.Size(), total);
  EXPECT_LE(series.Size(), series.Limit());
  const std::size_t first = 2 * WeightSeries::kBlockReadings;
  EXPECT_EQ(series.Weight(0), static_cast<double>(first));
  EXPECT_EQ(series.Raw(0), std::to_string(first));
  EXPECT_EQ(series.UnixMillis(0), kStart + static_cast<std::int64_t>(first) * 100);
  EXPECT_EQ(series.StartMillis(), kStart);  // offsets still count from the series' start
  EXPECT_EQ(series.At(series.Size() - 1).raw, std::to_string(total - 1));
}

TEST(WeightSeriesTest, ALongDayOfReadingsWithRecordsFitsIn64MiB) {
  // Ten a second for 25 hours, each with its 18-byte record, price and cost: the most a model
  // gives per reading.
  WeightSeries series;
  WeightSample s = Sample(kStart, 0, "125000432100451000");
  s.price = 12.34;
  s.cost = 1.54;
  for (std::size_t i = 0; i < 900000; ++i) {
    s.unixMillis = kStart + static_cast<std::int64_t>(i) * 100;
    s.weight = 0.125 + static_cast<double>(i % 100) / 1000;
    series.Append(s);
  }
  EXPECT_EQ(series.Size(), 900000u);
  EXPECT_LT(series.BytesHeld(), std::size_t{64} << 20);
  EXPECT_EQ(series.Raw(899999), "125000432100451000");
  EXPECT_EQ(series.UnixMillis(899999), kStart + 89999900);
}

}  // namespace
}  // namespace trevalo
