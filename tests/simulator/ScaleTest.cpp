// The scale's behaviour over time: what it answers, what it sends on its own, and when.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LetterProtocol.h"
#include "LinePacer.h"
#include "Scale.h"

namespace scalesim {
namespace {

Amount A(const char* text) {
  return *ParseAmount(text);
}
const std::string kRequest("\0\0\x03", 3);
const std::string kTare("\0\0\x01", 3);

Scale MakeScale(ScaleModel model, OutputMode mode) {
  ScaleState s = DefaultState(model);
  s.mode = mode;
  s.line.dataBits = 8;
  return Scale(s);
}

TEST(SimDigitScale, AnswersRequestsAndFollowsTareAndPrice) {
  Scale scale = MakeScale(ScaleModel::Tiger15, OutputMode::Request);
  scale.State().gross = A("0.5");
  scale.Advance(0);
  EXPECT_EQ(scale.TakeOutput(), "");  // says nothing unasked

  scale.Receive(kRequest, 1);
  EXPECT_EQ(scale.TakeOutput(),
            "005000"
            "432100"
            "716000");  // 0.5 x 12.34 = 6.17

  scale.Receive(std::string("\0\0\x02"
                            "052100",
                            9) +
                    kRequest,
                2);
  EXPECT_EQ(scale.TakeOutput(),
            "005000"
            "052100"
            "526000");

  scale.Receive(kTare, 3);
  EXPECT_EQ(scale.TakeOutput(), "");  // tare is not answered
  scale.State().gross = A("0.625");
  scale.Receive(kRequest, 4);
  EXPECT_EQ(scale.TakeOutput(),
            "521000"
            "052100"
            "651000");  // net 0.125 x 12.5 = 1.5625
}

TEST(SimDigitScale, ModelFiveAnswersWithTheWholeWeight) {
  Scale scale = MakeScale(ScaleModel::IcsAw, OutputMode::Request);
  scale.State().gross = A("1234");
  scale.Receive(kRequest, 0);
  EXPECT_EQ(scale.TakeOutput(), "432100" + std::string(12, '0'));
}

TEST(SimDigitScale, ReplyDelayHoldsTheAnswerBack) {
  Scale scale = MakeScale(ScaleModel::Tiger15, OutputMode::Request);
  scale.State().replyDelayMs = 50;
  scale.Receive(kRequest, 1000);
  EXPECT_EQ(scale.NextDueMs(), 1050);
  scale.Advance(1049);
  EXPECT_EQ(scale.TakeOutput(), "");
  scale.Advance(1050);
  EXPECT_EQ(scale.TakeOutput().size(), 18u);
}

TEST(SimPowerOff, AnswersNothingAndSendsNothing) {
  for (ScaleModel model : {ScaleModel::Tiger15, ScaleModel::Wildcat, ScaleModel::IcsNt}) {
    Scale scale = MakeScale(model, OutputMode::Continuous);
    scale.State().powered = false;
    scale.RestartOutput(0);
    scale.Receive(kRequest + "P", 0);
    for (std::int64_t t = 0; t <= 1000; t += 10) scale.Advance(t);
    EXPECT_EQ(scale.TakeOutput(), "") << ModelNumber(model);
    EXPECT_EQ(scale.NextDueMs(), -1);
    EXPECT_NE(scale.SendGarbage(5), "");
    EXPECT_NE(scale.SendReport(), "");
    EXPECT_EQ(scale.TakeOutput(), "");

    scale.State().powered = true;  // and back: talks again
    scale.RestartOutput(2000);
    scale.Advance(2000);
    EXPECT_EQ(scale.TakeOutput(), scale.Record()) << ModelNumber(model);
  }
}

TEST(SimLetterScale, WildcatActsOnItsLetters) {
  Scale scale = MakeScale(ScaleModel::Wildcat, OutputMode::Request);
  ScaleState& s = scale.State();
  s.gross = A("17.34");
  s.notZeroed = true;
  scale.Receive("T", 0);
  EXPECT_EQ(s.tare, A("17.34"));
  s.gross = A("20");
  scale.Receive("C", 0);
  EXPECT_EQ(s.tare, 0);
  scale.Receive("Z", 0);
  EXPECT_EQ(s.gross, 0);
  EXPECT_FALSE(s.notZeroed);
  EXPECT_EQ(scale.TakeOutput(), "");  // none of them is answered
  scale.Receive("P", 0);
  EXPECT_EQ(scale.TakeOutput(), EncodeReport(s));
}

TEST(SimLetterScale, TigerEAnswersOnlyPAndKingbirdNothing) {
  Scale tigerE = MakeScale(ScaleModel::TigerE, OutputMode::Request);
  tigerE.Receive("TCZ", 0);
  EXPECT_EQ(tigerE.State().tare, 0);
  EXPECT_EQ(tigerE.TakeOutput(), "");
  tigerE.Receive("P", 0);
  const std::string report = tigerE.TakeOutput();
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report[0], kStx);

  Scale kingbird = MakeScale(ScaleModel::Kingbird, OutputMode::Request);
  kingbird.Receive("PT", 0);
  EXPECT_EQ(kingbird.TakeOutput(), "");
  EXPECT_EQ(kingbird.SendReport(), "");
  EXPECT_EQ(kingbird.TakeOutput(), kingbird.Report());
}

TEST(SimContinuousOutput, OneRecordPerPeriodAtTheConfiguredRate) {
  Scale scale = MakeScale(ScaleModel::Wildcat, OutputMode::Continuous);
  scale.State().rate = 20;
  scale.RestartOutput(0);
  int records = 0;
  for (std::int64_t t = 0; t < 1000; ++t) {
    scale.Advance(t);
    const std::string out = scale.TakeOutput();
    if (out.empty()) continue;
    EXPECT_EQ(out, scale.Record());
    EXPECT_EQ(t % 50, 0) << "record at " << t;
    ++records;
  }
  EXPECT_EQ(records, 20);
  EXPECT_EQ(scale.Record().size(), 18u);  // checksum on by default
  scale.State().checksum = false;
  EXPECT_EQ(scale.Record().size(), 17u);
}

TEST(SimContinuousOutput, ModelTwoAlwaysSendsEighteenBytes) {
  Scale scale = MakeScale(ScaleModel::Kingbird, OutputMode::Continuous);
  scale.State().checksum = false;
  EXPECT_EQ(scale.Record().size(), 18u);
}

TEST(SimContinuousOutput, PauselessStreamFollowsTheLinePace) {
  // 4800 baud, 8E1: 11 bits a character, 436 characters a second.
  Scale scale = MakeScale(ScaleModel::IcsNt, OutputMode::Pauseless);
  scale.RestartOutput(0);
  std::string stream;
  for (std::int64_t t = 0; t <= 1000; t += 10) {
    scale.Advance(t);
    stream += scale.TakeOutput();
  }
  EXPECT_EQ(stream.size(), 436u);
  // Records back to back, the last one still under way.
  const std::string record = scale.Record();
  for (std::size_t i = 0; i < stream.size(); ++i) {
    ASSERT_EQ(stream[i], record[i % record.size()]) << i;
  }
  // Requests would split the stream, so they go unanswered.
  scale.Receive(kRequest, 1000);
  EXPECT_EQ(scale.TakeOutput(), "");
}

TEST(SimContinuousOutput, PauseFollowsTheRecordsOwnTimeOnTheLine) {
  // 18 characters of 11 bits at 4800 baud take 41.25 ms; the next record starts after that
  // and the pause, counted in whole milliseconds.
  Scale scale = MakeScale(ScaleModel::IcsNt, OutputMode::Continuous);
  scale.State().pauseMs = 30;
  scale.RestartOutput(0);
  std::vector<std::int64_t> starts;
  for (std::int64_t t = 0; t < 300; ++t) {
    scale.Advance(t);
    if (!scale.TakeOutput().empty()) starts.push_back(t);
  }
  EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 72, 144, 216, 288}));
  scale.State().pauseMs = 0;
  EXPECT_EQ(scale.RecordPeriodMs(), 42);
  scale.State().pauseMs = -1;
  scale.State().rate = 4;
  EXPECT_EQ(scale.RecordPeriodMs(), 250);
}

TEST(SimLinePacer, OneByteACharacterTimeFromWhenTheLineIsFree) {
  LinePacer pacer;
  const std::int64_t ch = CharacterNs(11, 4800);
  EXPECT_EQ(ch, 2291666);
  pacer.SetCharacterNs(ch);
  EXPECT_EQ(pacer.NextDueNs(), -1);
  pacer.Push("abc", 1000);
  EXPECT_EQ(pacer.NextDueNs(), 1000);
  EXPECT_EQ(pacer.TakeDue(1000), "a");
  EXPECT_EQ(pacer.TakeDue(1000 + ch - 1), "");
  EXPECT_EQ(pacer.TakeDue(1000 + ch), "b");
  // More bytes queue behind the ones waiting, with no gap between them.
  pacer.Push("de", 1000 + ch);
  EXPECT_EQ(pacer.TakeDue(1000 + 3 * ch), "cd");
  EXPECT_EQ(pacer.NextDueNs(), 1000 + 4 * ch);
  EXPECT_EQ(pacer.TakeDue(1000 + 4 * ch), "e");
  EXPECT_EQ(pacer.NextDueNs(), -1);
  // A line that has been idle starts again at the moment of the push.
  pacer.Push("f", 1000 + 100 * ch);
  EXPECT_EQ(pacer.NextDueNs(), 1000 + 100 * ch);
}

TEST(SimLinePacer, HeldUpProcessGoesOnFromNowInsteadOfBursting) {
  LinePacer pacer;
  const std::int64_t ch = CharacterNs(11, 4800);
  pacer.SetCharacterNs(ch);
  pacer.Push(std::string(18, 'x'), 0);
  EXPECT_EQ(pacer.TakeDue(0), "x");
  // Late by far more than a few characters: one byte now, the rest at the pace.
  const std::int64_t late = 50 * ch;
  EXPECT_EQ(pacer.TakeDue(late), "x");
  EXPECT_EQ(pacer.NextDueNs(), late + ch);
  // Slightly late: the missed characters catch up.
  EXPECT_EQ(pacer.TakeDue(late + 3 * ch), "xxx");
  pacer.Clear();
  EXPECT_EQ(pacer.NextDueNs(), -1);
}

TEST(SimLinePacer, PauseIsKeptAfterTheLastByteHoweverLateItLeft) {
  LinePacer pacer;
  const std::int64_t ch = 1000;
  pacer.SetCharacterNs(ch);
  pacer.SetGapNs(30 * ch);
  pacer.Push("ab", 0);
  EXPECT_EQ(pacer.TakeDue(30 * ch), "a");  // late: the line goes on from now
  EXPECT_EQ(pacer.TakeDue(31 * ch), "b");
  // The next record was due long ago, but the silence after "b" comes first.
  pacer.Push("c", 40 * ch);
  EXPECT_EQ(pacer.NextDueNs(), 62 * ch);
  EXPECT_EQ(pacer.TakeDue(62 * ch - 1), "");
  EXPECT_EQ(pacer.TakeDue(62 * ch), "c");
}

TEST(SimContinuousOutput, RecordWaitsWhileTheLineIsBusy) {
  Scale scale = MakeScale(ScaleModel::IcsNt, OutputMode::Continuous);
  scale.State().pauseMs = 30;
  scale.RestartOutput(0);
  scale.SetLineBusy(true);
  scale.Advance(0);
  EXPECT_EQ(scale.TakeOutput(), "");
  EXPECT_EQ(scale.NextDueMs(), -1);
  scale.SetLineBusy(false);
  EXPECT_EQ(scale.NextDueMs(), 0);
  scale.Advance(5);
  EXPECT_EQ(scale.TakeOutput(), scale.Record());
}

TEST(SimSevenBitLine, EveryByteLosesBitSeven) {
  ScaleState s = DefaultState(ScaleModel::Wildcat);
  s.line.dataBits = 7;
  // 999.980 kg: the bytes sum to 0x300, low 7 bits 0, so the check character is 0x80.
  s.gross = *ParseAmount("999.98");
  Scale scale(s);
  ASSERT_EQ(static_cast<unsigned char>(scale.Record()[17]), 0x80);
  EXPECT_EQ(scale.SendRecord(), "");
  const std::string sent = scale.TakeOutput();
  EXPECT_EQ(sent.substr(0, 17), scale.Record().substr(0, 17));
  EXPECT_EQ(sent[17], '\0');

  EXPECT_EQ(scale.SendGarbage(500), "");
  const std::string garbage = scale.TakeOutput();
  ASSERT_EQ(garbage.size(), 500u);
  for (char c : garbage) {
    EXPECT_EQ(c & 0x80, 0);
    EXPECT_NE(c, kStx);
  }
}

TEST(SimInjections, CorruptAndShortRecords) {
  Scale wildcat = MakeScale(ScaleModel::Wildcat, OutputMode::Request);
  EXPECT_EQ(wildcat.SendCorrupt(), "");
  std::string bad = wildcat.TakeOutput();
  ASSERT_EQ(bad.size(), 18u);
  EXPECT_EQ(bad.substr(0, 17), wildcat.Record().substr(0, 17));
  EXPECT_NE(static_cast<unsigned char>(bad[17]), CheckCharacter(bad));

  Scale tiger = MakeScale(ScaleModel::Tiger15, OutputMode::Request);
  EXPECT_EQ(tiger.SendCorrupt(), "");
  bad = tiger.TakeOutput();
  EXPECT_EQ(bad[3], ' ');
  EXPECT_EQ(bad.substr(4), tiger.Record().substr(4));

  EXPECT_EQ(tiger.SendShort(-1), "");
  EXPECT_EQ(tiger.TakeOutput(), tiger.Record().substr(0, 17));
  EXPECT_EQ(tiger.SendShort(5), "");
  EXPECT_EQ(tiger.TakeOutput(), tiger.Record().substr(0, 5));
  EXPECT_NE(tiger.SendShort(18), "");
  EXPECT_EQ(tiger.TakeOutput(), "");

  Scale tigerE = MakeScale(ScaleModel::TigerE, OutputMode::Request);
  EXPECT_NE(tigerE.SendCorrupt(), "");
  EXPECT_NE(tigerE.SendRecord(), "");
}

}  // namespace
}  // namespace scalesim
