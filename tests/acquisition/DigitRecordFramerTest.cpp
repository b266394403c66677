#include "acquisition/DigitRecordFramer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trevalo::test {
namespace {

constexpr std::uint64_t kSilenceUs = 6875;  // 4800 baud, 8 data bits, even parity, 1 stop bit
constexpr std::uint64_t kLatencyUs = 25000;
// An empty read begun this long after the read that gave the last byte ended proves a silence.
constexpr std::uint64_t kProofUs = kSilenceUs + kLatencyUs;

const std::string kRecord = "521000432100451000";

// Reads of what had arrived: text (empty for a read that found nothing), when it began and
// ended, and whether the line reported an error with it.
struct Read {
  std::string bytes;
  std::uint64_t startUs;
  std::uint64_t endUs;
  bool lineError = false;
};

// Feeds the reads to a framer that knows nothing of the line before 0; returns every record it
// yields, in order.
std::vector<std::string> Frame(DigitRecordFramer& framer, const std::vector<Read>& reads) {
  std::vector<std::string> records;
  for (const Read& r : reads) {
    const ArrivedRead read{r.startUs, r.endUs,
                           reinterpret_cast<const std::uint8_t*>(r.bytes.data()), r.bytes.size(),
                           r.lineError};
    if (framer.Take(read)) records.emplace_back(framer.Record().begin(), framer.Record().end());
  }
  return records;
}

std::vector<std::string> Frame(const std::vector<Read>& reads) {
  DigitRecordFramer framer(kSilenceUs, kLatencyUs, 0);
  return Frame(framer, reads);
}

// An empty read that began at us.
Read Empty(std::uint64_t us) {
  return {"", us, us + 100};
}

TEST(DigitRecordFramer, RecordBetweenTwoProvenSilencesInBurstsIsTaken) {
  // Quiet since the start, then the record in the bursts of a USB adapter, then quiet again.
  const std::uint64_t t = 100000;
  EXPECT_EQ(Frame({Empty(kProofUs),
                   {kRecord.substr(0, 7), t, t + 200},
                   Empty(t + 10000),  // a gap inside the record proves nothing
                   {kRecord.substr(7, 7), t + 16000, t + 16200},
                   {kRecord.substr(14), t + 32000, t + 32200},
                   Empty(t + 32200 + kProofUs)}),
            std::vector<std::string>{kRecord});
}

TEST(DigitRecordFramer, SilenceIsProvenOnlyFromTheStartOfAnEmptyReadLateEnough) {
  // Each case ends with an empty read whose start (not its end) decides.
  const std::uint64_t last = 100000 + 200;  // the read that gave the record's end ended here
  struct Case {
    std::uint64_t emptyStartUs;
    bool taken;
  };
  for (const Case c : {Case{last + kProofUs - 1, false}, Case{last + kProofUs, true}}) {
    SCOPED_TRACE(c.emptyStartUs);
    DigitRecordFramer framer(kSilenceUs, kLatencyUs, 0);
    const auto records = Frame(framer, {Empty(kProofUs),
                                        {kRecord, 100000, last},
                                        {"", c.emptyStartUs, c.emptyStartUs + kProofUs}});
    EXPECT_EQ(records.size(), c.taken ? 1u : 0u);
    EXPECT_EQ(framer.SilenceDueUs().has_value(), !c.taken);
    if (!c.taken) {
      EXPECT_EQ(*framer.SilenceDueUs(), last + kProofUs);
    }
  }
}

TEST(DigitRecordFramer, WhatLiesBetweenTwoSilencesIsDroppedWholeUnlessItIsOneRecord) {
  using Drop = DigitRecordFramer::Drop;
  struct Case {
    const char* name;
    std::vector<Read> reads;  // after a proven silence at kProofUs, ending in one at 1 s
    Drop drop;
    std::size_t count;
  };
  const std::uint64_t t = 100000;
  const std::vector<Case> cases = {
      {"cut short", {{kRecord.substr(0, 17), t, t}}, Drop::kShort, 17},
      {"a byte doubled", {{kRecord + "0", t, t}}, Drop::kLong, 19},
      {"back to back", {{kRecord, t, t}, {kRecord, t + 30000, t + 30000}}, Drop::kLong, 36},
      {"line error",
       {{kRecord.substr(0, 9), t, t}, {kRecord.substr(9), t + 20000, t + 20000, true}},
       Drop::kLineError,
       18},
      {"a lost byte flagged alone",
       {{kRecord.substr(0, 9), t, t},
        {"", t + 1, t + 1, true},
        {kRecord.substr(9), t + 20000, t + 20000}},
       Drop::kLineError,
       18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DigitRecordFramer framer(kSilenceUs, kLatencyUs, 0);
    std::vector<Read> reads = {Empty(kProofUs)};
    reads.insert(reads.end(), c.reads.begin(), c.reads.end());
    reads.push_back(Empty(1000000));
    EXPECT_TRUE(Frame(framer, reads).empty());
    EXPECT_EQ(framer.LastDrop(), c.drop);
    EXPECT_EQ(framer.LastDropCount(), c.count);
    EXPECT_EQ(framer.LastDropBytes().size(), c.count);
    // The silence that ended the drop starts the next record.
    EXPECT_EQ(Frame(framer, {{kRecord, 1100000, 1100000}, Empty(2000000)}),
              std::vector<std::string>{kRecord});
  }
}

TEST(DigitRecordFramer, BytesOfUnknownStartAreNoRecord) {
  // At the start nothing is known of the line: eighteen bytes read at once may be the end of one
  // record and the head of the next. After a restart (another step took bytes) the same.
  DigitRecordFramer framer(kSilenceUs, kLatencyUs, 0);
  EXPECT_TRUE(Frame(framer, {{kRecord, 1000, 1000}, Empty(1000000)}).empty());
  EXPECT_EQ(framer.LastDrop(), DigitRecordFramer::Drop::kUnknownStart);

  framer.Restart(1100000);
  EXPECT_EQ(*framer.SilenceDueUs(), 1100000 + kProofUs);
  EXPECT_TRUE(
      Frame(framer, {Empty(1100000 + kProofUs - 1), {kRecord, 1200000, 1200000}, Empty(2000000)})
          .empty());
  EXPECT_EQ(framer.LastDrop(), DigitRecordFramer::Drop::kUnknownStart);
  // Once quiet long enough, records are taken again.
  EXPECT_EQ(Frame(framer, {{kRecord, 2100000, 2100000}, Empty(3000000)}),
            std::vector<std::string>{kRecord});
}

TEST(DigitRecordFramer, RecordsFasterThanTheLineCarriesThemAreFramedByTheMachinesOwnDelay) {
  // Two whole records read 32 ms apart, each at once right after a look that found nothing:
  // no 4800-baud line carries eighteen bytes so fast, so no UART or adapter holds them back,
  // and 32 ms is silence enough. The same bytes at the line's pace prove nothing that soon.
  const std::uint64_t t = 100000;
  struct Case {
    const char* name;
    std::vector<Read> reads;
    std::size_t records;
  };
  const std::vector<Case> cases = {
      {"written at once",
       {Empty(t - 100),
        {kRecord, t, t},
        Empty(t + 31000),
        {kRecord, t + 32000, t + 32000},
        Empty(t + 50000)},
       2},
      {"at the line's pace",
       {Empty(t - 100),
        {kRecord.substr(0, 9), t, t},
        Empty(t + 19000),
        {kRecord.substr(9), t + 20000, t + 20000},
        Empty(t + 31000),
        {kRecord.substr(0, 9), t + 32000, t + 32000},
        Empty(t + 51000),
        {kRecord.substr(9), t + 52000, t + 52000},
        Empty(t + 60000)},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DigitRecordFramer framer(kSilenceUs, kLatencyUs, 0);
    std::vector<Read> reads = {Empty(kProofUs)};
    reads.insert(reads.end(), c.reads.begin(), c.reads.end());
    EXPECT_EQ(Frame(framer, reads).size(), c.records);
    EXPECT_EQ(framer.FastSource(), c.records > 0);
  }
}

TEST(DigitRecordFramer, AllDigits) {
  DigitRecordBytes record{};
  for (std::size_t i = 0; i < kRecord.size(); ++i)
    record[i] = static_cast<std::uint8_t>(kRecord[i]);
  EXPECT_TRUE(AllDigits(record));
  for (const std::uint8_t bad : {std::uint8_t{'/'}, std::uint8_t{':'}, std::uint8_t{' '}}) {
    DigitRecordBytes spoiled = record;
    spoiled[17] = bad;
    EXPECT_FALSE(AllDigits(spoiled)) << bad;
  }
}

}  // namespace
}  // namespace trevalo::test
