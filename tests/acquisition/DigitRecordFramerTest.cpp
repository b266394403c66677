#include "acquisition/DigitRecordFramer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trevalo::test {
namespace {

constexpr std::uint64_t kSilenceUs = 6875;  // 4800 baud, 8 data bits, even parity, 1 stop bit
constexpr std::uint64_t kCharUs = 2292;

// One read: the byte, whether it was already waiting, and when the read began and ended.
struct Read {
  char byte;
  bool queued;
  std::uint64_t startUs;
  std::uint64_t endUs;
};

// Feeds the reads; returns the record as text when one completes, else "".
// Nothing is known of the line before the purge at purgeUs.
std::string Frame(const std::vector<Read>& reads, std::uint64_t purgeUs = 0) {
  DigitRecordFramer framer(kSilenceUs, purgeUs, purgeUs);
  for (const Read& r : reads) {
    if (framer.Take(static_cast<std::uint8_t>(r.byte), r.queued, r.startUs, r.endUs)) {
      return std::string(framer.Record().begin(), framer.Record().end());
    }
  }
  return "";
}

// Eighteen bytes read as they came, one character time apart, the first at firstUs.
std::vector<Read> Paced(const std::string& bytes, std::uint64_t firstUs) {
  std::vector<Read> reads;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint64_t at = firstUs + i * kCharUs;
    reads.push_back({bytes[i], false, at - kCharUs + 100, at});
  }
  return reads;
}

const std::string kRecord = "521000432100451000";

TEST(DigitRecordFramer, RecordAfterASilenceIsTaken) {
  EXPECT_EQ(Frame(Paced(kRecord, kSilenceUs)), kRecord);
  // Just short of the silence after the purge: the bytes could belong to a record under way.
  EXPECT_EQ(Frame(Paced(kRecord, kSilenceUs - 1)), "");
}

TEST(DigitRecordFramer, BytesBeforeTheFirstSilenceAreDropped) {
  auto reads = Paced("000", 1000);
  const std::uint64_t next = reads.back().endUs + kSilenceUs;
  for (const Read& r : Paced(kRecord, next)) reads.push_back(r);
  EXPECT_EQ(Frame(reads), kRecord);
}

TEST(DigitRecordFramer, RecordWrittenAtOnceCountsAsJoined) {
  // The first byte woke the read; the rest were already waiting when their reads began.
  std::vector<Read> reads = {{kRecord[0], false, 0, 20000}};
  for (std::size_t i = 1; i < kRecord.size(); ++i) {
    reads.push_back({kRecord[i], true, 20000 + i * 10, 20000 + i * 10 + 5});
  }
  EXPECT_EQ(Frame(reads), kRecord);
}

TEST(DigitRecordFramer, WaitingByteAfterAStallLosesTheFrame) {
  // The reader was held up for longer than a silence between two reads: the byte found waiting
  // may have come after a pause, so the record it seems to continue is not trusted.
  auto reads = Paced(kRecord.substr(0, 9), 10000);
  const std::uint64_t late = reads.back().endUs + 3 * kSilenceUs;
  reads.push_back({kRecord[9], true, late, late + 10});
  for (std::size_t i = 10; i < kRecord.size(); ++i) {
    reads.push_back({kRecord[i], true, late + i * 10, late + i * 10 + 5});
  }
  EXPECT_EQ(Frame(reads), "");
  // Framing comes back with the next silence the reader sees itself.
  const std::uint64_t after = reads.back().endUs + kSilenceUs;
  for (const Read& r : Paced(kRecord, after)) reads.push_back(r);
  EXPECT_EQ(Frame(reads), kRecord);
}

TEST(DigitRecordFramer, FirstByteWaitingAfterThePurgeIsNoStart) {
  std::vector<Read> reads = {{'5', true, 50000, 50001}};
  for (const Read& r : Paced(kRecord.substr(1) + "0", 50000 + kCharUs)) reads.push_back(r);
  EXPECT_EQ(Frame(reads), "");
}

TEST(DigitRecordFramer, WaitingFirstByteStartsARecordWhenTheLineWasQuietLongBeforeThePurge) {
  // The answer came between the purge and the first read, all at once: its first byte came
  // after the purge, so a line quiet for a silence before the purge frames it.
  std::vector<Read> reads;
  for (std::size_t i = 0; i < kRecord.size(); ++i) {
    reads.push_back({kRecord[i], true, 20500 + i * 10, 20500 + i * 10 + 5});
  }
  struct Case {
    std::uint64_t quietSinceUs;
    std::string expected;
  };
  for (const Case& c : {Case{0, kRecord}, Case{20000 - kSilenceUs, kRecord},
                        Case{20000 - kSilenceUs + 1, ""}, Case{20000, ""}}) {
    SCOPED_TRACE(c.quietSinceUs);
    DigitRecordFramer framer(kSilenceUs, c.quietSinceUs, 20000);
    std::string got;
    for (const Read& r : reads) {
      if (framer.Take(static_cast<std::uint8_t>(r.byte), r.queued, r.startUs, r.endUs)) {
        got.assign(framer.Record().begin(), framer.Record().end());
      }
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST(DigitRecordFramer, AfterAWholeRecordTheNextNeedsItsOwnSilence) {
  DigitRecordFramer framer(kSilenceUs, 0, 0);
  auto reads = Paced(kRecord + kRecord, kSilenceUs);
  int records = 0;
  for (const Read& r : reads) {
    records += framer.Take(static_cast<std::uint8_t>(r.byte), r.queued, r.startUs, r.endUs);
  }
  EXPECT_EQ(records, 1);
}

TEST(DigitRecordFramer, AllDigits) {
  DigitRecordBytes record{};
  record.fill('9');
  EXPECT_TRUE(AllDigits(record));
  for (int bad : {'0' - 1, '9' + 1, int{' '}, 0, 0xB0}) {
    record[17] = static_cast<std::uint8_t>(bad);
    EXPECT_FALSE(AllDigits(record)) << bad;
  }
}

}  // namespace
}  // namespace trevalo::test
