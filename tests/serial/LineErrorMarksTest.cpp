/*
 * Tests LineErrorMarks and LineErrorFlags. LineErrorMarks decodes an input stream in which 0xFF
 * 0xFF stands for one data byte 0xFF, while 0xFF 0x00 marks the byte after it as received with a
 * line error. LineErrorFlags turns a mark count, the parity setting and two counter snapshots into
 * CE_ flags. Feed appends the decoded data to the caller's vector and counts marks, carrying an
 * unfinished escape into the next call. Partial reports that carry, DropPartial discards it, and
 * TakeMarks returns the count and clears it.
 */
#include "serial/posix/LineErrorMarks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serial/SerialPort.h"

namespace trevalo {
namespace {

// Views the decoded bytes as a string so expectations can be written as literals.
std::string Bytes(const std::vector<std::uint8_t>& v) {
  return std::string(v.begin(), v.end());
}

struct MarksCase {
  const char* name;
  std::vector<std::string> reads;  // the raw bytes of successive reads
  std::string data;                // what the reader gets
  std::uint32_t marks;
};

class MarksDecoding : public ::testing::TestWithParam<MarksCase> {};

TEST_P(MarksDecoding, KeepsTheDataAndCountsTheMarks) {
  const MarksCase& c = GetParam();
  LineErrorMarks decoder;
  std::vector<std::uint8_t> out;
  // Each element is fed in its own call, so the split cases place one escape's bytes across two or
  // three calls.
  for (const std::string& read : c.reads) {
    decoder.Feed(reinterpret_cast<const std::uint8_t*>(read.data()), read.size(), out);
  }
  EXPECT_EQ(Bytes(out), c.data);
  // Every case ends on a complete sequence, so nothing may be left carried.
  EXPECT_FALSE(decoder.Partial());
  EXPECT_EQ(decoder.TakeMarks(), c.marks);
  EXPECT_EQ(decoder.TakeMarks(), 0u) << "taking the count clears it";
}

using S = std::string;
// Literals are split after a hex escape so the next character is not read as more hex digits, and
// any string holding 0x00 passes its length, since the char-pointer constructor would stop there.
// A lone 0xFF followed by another byte, as in StrayFFKept, is kept as data rather than dropped.
INSTANTIATE_TEST_SUITE_P(
    Streams, MarksDecoding,
    ::testing::Values(MarksCase{"Plain",
                                {S("\x02"
                                   "123\r\n")},
                                S("\x02"
                                  "123\r\n"),
                                0},
                      MarksCase{"DoubledFF",
                                {S("A\xFF\xFF"
                                   "B")},
                                S("A\xFF"
                                  "B"),
                                0},
                      MarksCase{"MarkedByte",
                                {S("A\xFF\x00\x41"
                                   "B",
                                   5)},
                                S("AAB"),
                                1},
                      MarksCase{"Break", {S("\xFF\x00\x00", 3)}, S("\x00", 1), 1},
                      MarksCase{"MarkedFF", {S("\xFF\x00\xFF", 3)}, S("\xFF"), 1},
                      MarksCase{"TwoMarks",
                                {S("\xFF\x00"
                                   "a"
                                   "\xFF\x00"
                                   "b",
                                   6)},
                                S("ab"),
                                2},
                      MarksCase{"MarkSplitAfterFF",
                                {S("1\xFF"), S("\x00\x41"
                                               "2",
                                               3)},
                                S("1A2"),
                                1},
                      MarksCase{"MarkSplitAfter00",
                                {S("1\xFF\x00", 3), S("\x41"
                                                      "2")},
                                S("1A2"),
                                1},
                      MarksCase{"MarkSplitThreeWays", {S("\xFF"), S("\x00", 1), S("Z")}, S("Z"), 1},
                      MarksCase{"DoubledFFSplit",
                                {S("x\xFF"), S("\xFF"
                                               "y")},
                                S("x\xFF"
                                  "y"),
                                0},
                      MarksCase{"StrayFFKept",
                                {S("\xFF"
                                   "Q")},
                                S("\xFF"
                                  "Q"),
                                0},
                      MarksCase{"Mixed",
                                {S("\x01\xFF\xFF\x02\xFF\x00\x03\x04", 8)},
                                S("\x01\xFF\x02\x03\x04"),
                                1}),
    [](const ::testing::TestParamInfo<MarksCase>& p) { return std::string(p.param.name); });

// A trailing 0xFF on its own could begin either escape, so it is held back and not written to out
// until the next Feed shows what follows.
TEST(LineErrorMarks, CarriesACutMarkAndDropsItOnPurge) {
  LineErrorMarks decoder;
  std::vector<std::uint8_t> out;
  const std::uint8_t first[] = {'a', 0xFF};
  decoder.Feed(first, sizeof first, out);
  EXPECT_EQ(Bytes(out), "a");
  EXPECT_TRUE(decoder.Partial());

  // Input discarded: what follows is new data, not the rest of the mark.
  decoder.DropPartial();
  EXPECT_FALSE(decoder.Partial());
  const std::uint8_t next[] = {0x00, 'b'};
  // With the carried 0xFF gone, 0x00 is ordinary data: out gains both bytes and no mark is
  // counted.
  decoder.Feed(next, sizeof next, out);
  EXPECT_EQ(Bytes(out), std::string("a\x00"
                                    "b",
                                    3));
  EXPECT_EQ(decoder.TakeMarks(), 0u);
}

TEST(LineErrorMarks, DropPartialKeepsTheCountForTheNextQuery) {
  LineErrorMarks decoder;
  std::vector<std::uint8_t> out;
  const std::uint8_t marked[] = {0xFF, 0x00, 'x', 0xFF};
  // The first three bytes complete one mark on x, and the final 0xFF is carried. Discarding the
  // carry must not lose the mark that was already counted.
  decoder.Feed(marked, sizeof marked, out);
  decoder.DropPartial();
  EXPECT_EQ(decoder.TakeMarks(), 1u);
}

struct FlagsCase {
  const char* name;
  std::uint32_t marks;
  bool parity;
  // A nullopt snapshot stands for counters that could not be read; CountersLost shows that the
  // flag then comes from the marks alone.
  std::optional<LineCounters> before, after;
  std::uint32_t flags;
};

class ErrorFlags : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(ErrorFlags, FollowMarksAndCounters) {
  const FlagsCase& c = GetParam();
  EXPECT_EQ(LineErrorFlags(c.marks, c.parity, c.before, c.after), c.flags);
}

// As the cases below use the fields, a rise in the first gives CE_FRAME, in the second
// CE_RXPARITY, in the third CE_OVERRUN and in the fourth CE_BREAK.
constexpr LineCounters kBase{5, 7, 1, 2};
// With no counter rise, marks give CE_RXPARITY when parity is on and CE_FRAME otherwise. A frame,
// parity or break rise replaces that guess, as in CounterParity, where parity is off yet only
// CE_RXPARITY results. An overrun rise does not, so OverrunAndAMark still gets CE_FRAME. In
// CountersStartedOver the first counter falls from 50 to 2 and is still taken as a framing error.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorFlags,
    ::testing::Values(
        FlagsCase{"Nothing", 0, true, std::nullopt, std::nullopt, 0},
        FlagsCase{"MarkNoParityIsFraming", 1, false, std::nullopt, std::nullopt, CE_FRAME},
        FlagsCase{"MarkWithParityIsParity", 3, true, std::nullopt, std::nullopt, CE_RXPARITY},
        FlagsCase{"QuietCounters", 0, true, kBase, kBase, 0},
        FlagsCase{"CounterFrame", 1, true, kBase, LineCounters{6, 7, 1, 2}, CE_FRAME},
        FlagsCase{"CounterParity", 1, false, kBase, LineCounters{5, 9, 1, 2}, CE_RXPARITY},
        FlagsCase{"CounterBoth", 2, true, kBase, LineCounters{6, 8, 1, 2}, CE_FRAME | CE_RXPARITY},
        FlagsCase{"CounterBreak", 1, false, kBase, LineCounters{5, 7, 1, 3}, CE_BREAK},
        FlagsCase{"OverrunAlone", 0, false, kBase, LineCounters{5, 7, 4, 2}, CE_OVERRUN},
        FlagsCase{"OverrunAndAMark", 1, false, kBase, LineCounters{5, 7, 4, 2},
                  CE_OVERRUN | CE_FRAME},
        FlagsCase{"MarkTheCountersMissed", 1, true, kBase, kBase, CE_RXPARITY},
        FlagsCase{"CountersStartedOver", 0, false, LineCounters{50, 0, 0, 0},
                  LineCounters{2, 0, 0, 0}, CE_FRAME},
        FlagsCase{"CountersLost", 1, false, kBase, std::nullopt, CE_FRAME}),
    [](const ::testing::TestParamInfo<FlagsCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace trevalo
