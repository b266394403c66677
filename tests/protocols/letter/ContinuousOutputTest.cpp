#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "LetterFixture.h"
#include "core/Cp1251.h"

namespace trevalo::test {
namespace {

const std::string kWorked(
    "\x02\x34\x31\x20"
    "001234"
    "000500"
    "\x0D",
    17);

std::string Record(std::uint8_t statusA, std::uint8_t statusB, std::uint8_t statusC,
                   const std::string& weight = "001234", const std::string& tare = "000500",
                   char end = '\r') {
  std::string r;
  r += '\x02';
  r += static_cast<char>(statusA);
  r += static_cast<char>(statusB);
  r += static_cast<char>(statusC);
  return r + weight + tare + end;
}

std::uint8_t Expected(const std::string& body) {
  unsigned sum = 0;
  for (int i = 0; i < 17; ++i) sum += static_cast<std::uint8_t>(body[i]);
  return static_cast<std::uint8_t>(128 - (sum & 0x7F));
}

std::string WithCheck(const std::string& body) {
  return body + static_cast<char>(Expected(body));
}

const std::uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

// ---------------------------------------------------------------------------------------------
// The check character.

struct ChecksumCase {
  const char* name;
  std::string body;  // 17 bytes
  std::uint8_t check;
  bool ok;
  std::uint8_t dataBits = 7;
};

// The worked record sums to 0x2E3; an end byte of 0x2A brings the sum to 0x300, 0xAA to 0x380:
// both leave the low seven bits at 0.
const std::string kLow7Zero = kWorked.substr(0, 16) + '\x2A';
const std::string kLow7ZeroHighBit = kWorked.substr(0, 16) + '\xAA';
const std::string kLow7All = kWorked.substr(0, 16) + '\x29';  // sum 0x2FF: S = 127

TEST(RecordChecksum, FollowsTheRuleAndTakesZeroForEighty) {
  const std::vector<ChecksumCase> cases = {
      {"worked record", kWorked, 0x1D, true},
      {"one below", kWorked, 0x1C, false},
      {"high bit set", kWorked, 0x9D, false},
      {"S zero wants 0x80", kLow7Zero, 0x80, true},
      {"S zero from a 7-bit line", kLow7Zero, 0x00, true},
      {"S zero, 0x80 on an 8-bit line", kLow7Zero, 0x80, true, 8},
      {"S zero, 0x00 on an 8-bit line", kLow7Zero, 0x00, false, 8},
      {"all NUL bytes on an 8-bit line", std::string(17, '\0'), 0x00, false, 8},
      {"worked record on an 8-bit line", kWorked, 0x1D, true, 8},
      {"S zero, 0x7F", kLow7Zero, 0x7F, false},
      {"S zero, 0x01", kLow7Zero, 0x01, false},
      {"sum 0x380 wants 0x80", kLow7ZeroHighBit, 0x80, true},
      {"sum 0x380 from a 7-bit line", kLow7ZeroHighBit, 0x00, true},
      {"S 127 wants 0x01", kLow7All, 0x01, true},
      {"S 127, zero is no match", kLow7All, 0x00, false},
      {"S 127, 0x81", kLow7All, 0x81, false},
  };
  for (const auto& c : cases) {
    const std::string record = c.body + static_cast<char>(c.check);
    EXPECT_EQ(RecordChecksumOk(Bytes(record), c.dataBits), c.ok) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// The display text.

struct FormatCase {
  const char* name;
  std::string record;
  Model model;
  std::string text;  // UTF-8 here, Windows-1251 in the program
};

TEST(FormatContinuousRecord, BuildsTheLinesOfEachFlagAndModel) {
  const std::vector<FormatCase> cases = {
      {"worked record", kWorked, Model::Wildcat, " 0012.34 kg N\r\n 0005.00 kg T\r\n"},
      {"worked record, model 2", kWorked, Model::Kingbird, " 0012.34 kg N\r\n 0005.00 kg T\r\n"},
      {"gross, pounds", Record(0x30, 0x00, 0x00), Model::Wildcat,
       " 001234 lb B\r\n 000500 lb T\r\n"},
      {"negative, all warnings", Record(0x30, 0x4E, 0x00), Model::Wildcat,
       "-001234 lb B\r\n 000500 lb T\r\nПеревес Вес нестабильный Не обнулен при включении "},
      {"overload", Record(0x30, 0x04, 0x00), Model::Wildcat,
       " 001234 lb B\r\n 000500 lb T\r\nПеревес "},
      {"unstable", Record(0x30, 0x08, 0x00), Model::Wildcat,
       " 001234 lb B\r\n 000500 lb T\r\nВес нестабильный "},
      {"not zeroed", Record(0x30, 0x40, 0x00), Model::Wildcat,
       " 001234 lb B\r\n 000500 lb T\r\nНе обнулен при включении "},
      {"bits 5 and 7 are not examined", Record(0x30, 0xA0, 0x00), Model::Wildcat,
       " 001234 lb B\r\n 000500 lb T\r\n"},
      {"grams over pounds", Record(0x30, 0x00, 0x01), Model::Wildcat,
       " 001234 g B\r\n 000500 g T\r\n"},
      {"grams over kilograms", Record(0x30, 0x11, 0xFF), Model::Wildcat,
       " 001234 g N\r\n 000500 g T\r\n"},
      {"model 2 ignores the gram bit, kg", Record(0x30, 0x11, 0x01), Model::Kingbird,
       " 001234 kg N\r\n 000500 kg T\r\n"},
      {"model 2 ignores the gram bit, lb", Record(0x30, 0x01, 0x01), Model::Kingbird,
       " 001234 lb N\r\n 000500 lb T\r\n"},
      {"other status-C bits mean nothing", Record(0x30, 0x10, 0xFE), Model::Wildcat,
       " 001234 kg B\r\n 000500 kg T\r\n"},
      {"characters copied as they come", Record(0x35, 0x10, 0x00, "  1A.Z", "-00000"),
       Model::Wildcat, "   1.A.Z kg B\r\n -00.000 kg T\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatContinuousRecord(Bytes(c.record), c.model), Utf8ToCp1251(c.text)) << c.name;
  }
}

TEST(FormatContinuousRecord, PlacesThePointByCode) {
  const char* const weights[8] = {"123456",  "123456",  "123456",  "12345.6",
                                  "1234.56", "123.456", "12.3456", "1.23456"};
  const char* const tares[8] = {"654321",  "654321",  "654321",  "65432.1",
                                "6543.21", "654.321", "65.4321", "6.54321"};
  for (unsigned code = 0; code < 8; ++code) {
    // Bits 3 to 7 of status A are not part of the code.
    for (std::uint8_t high : {0x00, 0x30, 0xF8}) {
      const std::string record =
          Record(static_cast<std::uint8_t>(high | code), 0x10, 0x00, "123456", "654321");
      EXPECT_EQ(FormatContinuousRecord(Bytes(record), Model::Wildcat),
                std::string(" ") + weights[code] + " kg B\r\n " + tares[code] + " kg T\r\n")
          << "code " << code << " high " << int{high};
    }
  }
}

// ---------------------------------------------------------------------------------------------
// One polling step on the scripted line.

class ContinuousStep : public LetterFixture {
 protected:
  void OpenModel(Model model, bool checksum) {
    DeviceSettings.SettingsChkSum = checksum;
    DeviceSettings.DataNeedSaveCont = true;
    Open(model, kModeContinuous);
  }
  // The step as the tick runs it: after the line query that tells what is waiting.
  void Tick(Model model) {
    QueryLineStatus();
    PollContinuousOutput(model, ui);
  }
  const std::string kWorkedText = " 0012.34 kg N\r\n 0005.00 kg T\r\n";
};

TEST_F(ContinuousStep, Model1ShowsStampsAndLogsTheNewestRecordAndDropsTheRest) {
  OpenModel(Model::Wildcat, false);
  // Two 18-byte records with the checksum off: the newest is shown, each 18th byte dropped.
  line->Arrive(WithCheck(Record(0x30, 0x00, 0x00)) + WithCheck(kWorked));
  Tick(Model::Wildcat);
  EXPECT_EQ(line->Pending(), "");
  EXPECT_EQ(ui.memo, kWorkedText);
  EXPECT_EQ(ui.readingTime, kStamp);
  EXPECT_EQ(LogFile(), Block(kWorkedText));
  EXPECT_EQ(LastStatusRecord(), kWorked);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(ui.timerSwitches.empty());
}

TEST_F(ContinuousStep, Model1WithChecksumTakesEighteenBytesAndResetsTheCount) {
  OpenModel(Model::Wildcat, true);
  ChecksumErrorCount = 8;
  line->Arrive(WithCheck(kWorked) + "tail");
  Tick(Model::Wildcat);
  EXPECT_EQ(ChecksumErrorCount, 0);
  EXPECT_EQ(ui.memo, kWorkedText);
  EXPECT_EQ(line->Pending(), "");
}

TEST_F(ContinuousStep, ASevenBitScaleSendsZeroForEighty) {
  DeviceSettings.SerialByteSize = 7;
  OpenModel(Model::Wildcat, true);
  ChecksumErrorCount = 4;
  // Status C 0x3D instead of 0x20 brings the worked record's sum to 0x300.
  line->Arrive(Record(0x34, 0x31, 0x3D) + '\0');
  Tick(Model::Wildcat);
  EXPECT_EQ(ChecksumErrorCount, 0);
  EXPECT_EQ(ui.readingTime, kStamp);
}

TEST_F(ContinuousStep, LineOfNulBytesFailsTheCheckOnAnEightBitLine) {
  // Before, NUL bytes matched the zero sum's 0x00 and reset the count at every tick, so such a
  // line was never reported.
  OpenModel(Model::Wildcat, true);
  for (int tick = 0; tick < 10; ++tick) {
    line->Arrive(std::string(40, '\0'));
    Tick(Model::Wildcat);
  }
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Ошибка контрольной суммы"});
  EXPECT_EQ(ui.memo, "previous");
}

TEST_F(ContinuousStep, TenthChecksumFailureIsShownOnceAndCountingStartsAgain) {
  OpenModel(Model::Wildcat, true);
  const std::string bad = kWorked + '\x1C';
  for (int i = 1; i <= 9; ++i) {
    line->Arrive(bad);
    Tick(Model::Wildcat);
    EXPECT_EQ(ChecksumErrorCount, i);
  }
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(line->receivePurges, 1);  // the one of OpenPort
  line->Arrive(bad);
  Tick(Model::Wildcat);
  ASSERT_EQ(ui.messages, std::vector<std::string>{"Ошибка контрольной суммы"});
  EXPECT_EQ(ui.timerOnAtMessage, std::vector<bool>{false});
  EXPECT_EQ(ui.timerSwitches, (std::vector<bool>{false, true}));
  EXPECT_EQ(ChecksumErrorCount, 0);
  EXPECT_EQ(ui.memo, "previous");
  EXPECT_EQ(ui.readingTime, "earlier");
  EXPECT_EQ(LogFile(), "<none>");

  // The eleventh starts a new run; a good record ends it.
  line->Arrive(bad);
  Tick(Model::Wildcat);
  EXPECT_EQ(ChecksumErrorCount, 1);
  line->Arrive(WithCheck(kWorked));
  Tick(Model::Wildcat);
  EXPECT_EQ(ChecksumErrorCount, 0);
  EXPECT_EQ(ui.messages.size(), 1u);
}

// Whatever pieces the line hands the records over in, each tick shows the newest record
// completed by then, and never one made of bytes from two records.
TEST_F(ContinuousStep, RecordsCutIntoAnyPiecesAreReadWholeAndRight) {
  struct Setup {
    Model model;
    bool checksum;
    bool sendsCheck;
  } setups[] = {{Model::Wildcat, true, true},
                {Model::Wildcat, false, false},
                {Model::Wildcat, false, true},
                {Model::Kingbird, false, true}};
  for (const Setup& setup : setups) {
    for (const std::size_t piece : {1u, 4u, 8u, 14u, 17u, 18u, 40u, 64u}) {
      SCOPED_TRACE(std::string(ModelName(IndexOf(setup.model))) + " checksum " +
                   std::to_string(setup.checksum) + ", pieces of " + std::to_string(piece));
      TearDown();
      ui = FakeUi{};
      SetUp();
      OpenModel(setup.model, setup.checksum);
      // Twelve different records back to back; a status byte of 0x02 (a negative weight in
      // pounds, gross) and a check character of 0x02 tempt a framer that looks at STX alone.
      std::string stream;
      std::vector<std::string> texts;
      for (int n = 0; n < 12; ++n) {
        const std::string weight = "0" + std::to_string(10000 + n * 37);
        std::string record = Record(0x34, n % 3 == 0 ? 0x02 : 0x31, 0x20, weight);
        texts.push_back(FormatContinuousRecord(Bytes(record), setup.model));
        if (setup.sendsCheck) record = WithCheck(record);
        stream += record;
      }
      std::vector<std::string> shown;
      for (std::size_t at = 0; at < stream.size(); at += piece) {
        line->Arrive(stream.substr(at, piece));
        ui.memo.clear();
        Tick(setup.model);
        if (!ui.memo.empty()) shown.push_back(ui.memo);
      }
      // Where a piece completes two records, the tick shows the newer one.
      ASSERT_FALSE(shown.empty());
      std::size_t next = 0;
      for (const std::string& text : shown) {
        const auto it =
            std::find(texts.begin() + static_cast<std::ptrdiff_t>(next), texts.end(), text);
        ASSERT_NE(it, texts.end()) << "not sent, or out of order: " << text;
        next = static_cast<std::size_t>(it - texts.begin()) + 1;
      }
      EXPECT_EQ(shown.back(), texts.back());
      if (piece <= 18) {
        EXPECT_GE(shown.size(), 11u);
      }
      EXPECT_EQ(ChecksumErrorCount, 0);
      EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    }
  }
}

TEST_F(ContinuousStep, ReadsThatStartInsideARecordShowNothingOfIt) {
  OpenModel(Model::Wildcat, true);
  const std::string good = WithCheck(kWorked);
  // The tail of one record, and the whole of one whose end byte is not CR.
  line->Arrive(good.substr(5) + WithCheck(Record(0x30, 0x31, 0x20, "001234", "000500", 'X')));
  Tick(Model::Wildcat);
  line->Arrive("X" + good.substr(1));  // a record whose start byte was lost
  Tick(Model::Wildcat);
  EXPECT_EQ(ui.memo, "previous");
  EXPECT_EQ(ui.readingTime, "earlier");
  EXPECT_EQ(LogFile(), "<none>");
  // With the check on, a tick of bytes that hold no record counts as a failed check (as a
  // wrong check setting shows); the next whole record is shown and ends the run.
  EXPECT_EQ(ChecksumErrorCount, 2);
  line->Arrive(good);
  Tick(Model::Wildcat);
  EXPECT_EQ(ChecksumErrorCount, 0);
  EXPECT_EQ(ui.memo, kWorkedText);
  EXPECT_EQ(LogFile(), Block(kWorkedText));
}

TEST_F(ContinuousStep, Model2NeedsEighteenBytesAndNeverTestsTheCheck) {
  OpenModel(Model::Kingbird, true);  // the option means nothing for model 2
  line->Arrive(kWorked + '\x77' + "more");
  Tick(Model::Kingbird);
  EXPECT_EQ(ui.memo, kWorkedText);
  EXPECT_EQ(ChecksumErrorCount, 0);
  EXPECT_EQ(line->Pending(), "");

  // Seventeen bytes and then silence: nothing shown, and what comes after the silence does
  // not complete them.
  ui.memo = "previous";
  ui.readingTime = "earlier";
  line->Arrive(kWorked);
  Tick(Model::Kingbird);
  line->Advance(1000);
  NoteQuietLine(100000);
  line->Arrive(std::string(1, '\x02') + "late");
  Tick(Model::Kingbird);
  EXPECT_EQ(ui.memo, "previous");
  EXPECT_EQ(ui.readingTime, "earlier");
}

TEST_F(ContinuousStep, ARecordInPiecesWaitsForItsRestAcrossAShortSilence) {
  OpenModel(Model::Kingbird, false);
  const std::string record = WithCheck(kWorked);
  line->Arrive(record.substr(0, 14));
  Tick(Model::Kingbird);
  EXPECT_EQ(ui.memo, "previous");
  line->Advance(16);
  NoteQuietLine(100000);  // quiet for less than the longest gap inside a message
  line->Arrive(record.substr(14));
  Tick(Model::Kingbird);
  EXPECT_EQ(ui.memo, kWorkedText);
}

TEST_F(ContinuousStep, ARecordsHeadIsNotJoinedToWhatComesAfterOthersTookBytes) {
  // A record's head is held; then bytes are taken past the step, or the port opens anew, at the
  // same moment of the clock: the tail that follows is not the held head's, and another record
  // whose tail looks the same must not be made of the two.
  const std::string record = WithCheck(kWorked);
  struct Case {
    const char* name;
    std::function<void()> takeBytes;
  };
  const Case cases[] = {
      {"a read of another step",
       [this] {
         line->Arrive("?");
         std::uint8_t byte = 0;
         std::uint32_t got = 0;
         ASSERT_TRUE(ReadPort(&byte, 1, got));
         ASSERT_EQ(got, 1u);
       }},
      {"a purge",
       [this] {
         line->Arrive("?");
         QueryLineStatus();
         PurgeInput();
       }},
      {"a new open", [this] { Open(Model::Kingbird, kModeContinuous); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenModel(Model::Kingbird, false);
    ui.memo = "previous";
    line->Arrive(record.substr(0, 9));
    Tick(Model::Kingbird);
    c.takeBytes();
    line->Arrive(record.substr(9));
    Tick(Model::Kingbird);
    EXPECT_EQ(ui.memo, "previous");
    EXPECT_EQ(LogFile(), "<none>");
    ClosePort();
  }
}

TEST_F(ContinuousStep, Model1ShortRecordIsDroppedSilently) {
  OpenModel(Model::Wildcat, false);
  line->Arrive(kWorked.substr(0, 16));
  Tick(Model::Wildcat);
  EXPECT_EQ(ui.memo, "previous");
  EXPECT_EQ(ui.readingTime, "earlier");
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(LogFile(), "<none>");
}

TEST_F(ContinuousStep, StreamWithoutStartByteShowsNothing) {
  for (Model model : {Model::Wildcat, Model::Kingbird}) {
    OpenModel(model, false);
    line->Arrive(std::string(200, 'A'));
    for (int tick = 0; tick < 3; ++tick) {
      Tick(model);
      line->Arrive(std::string(40, '5'));
    }
    EXPECT_EQ(ui.memo, "previous") << ModelName(IndexOf(model));
    EXPECT_EQ(ui.readingTime, "earlier") << ModelName(IndexOf(model));
    EXPECT_TRUE(ui.messages.empty()) << ModelName(IndexOf(model));
    EXPECT_EQ(LogFile(), "<none>") << ModelName(IndexOf(model));
    ClosePort();
  }
}

TEST_F(ContinuousStep, StreamOfStartBytesOnlyNeverPassesTheChecksum) {
  OpenModel(Model::Wildcat, true);
  for (int tick = 0; tick < 10; ++tick) {
    line->Arrive(std::string(100, '\x02'));
    Tick(Model::Wildcat);
  }
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Ошибка контрольной суммы"});
  EXPECT_EQ(ui.memo, "previous");
  EXPECT_EQ(LogFile(), "<none>");
}

TEST_F(ContinuousStep, PortLostMidStreamIsShownWithTheTimerOff) {
  OpenModel(Model::Wildcat, false);
  line->Arrive(kWorked);
  Tick(Model::Wildcat);
  ASSERT_EQ(ui.memo, kWorkedText);
  line->Arrive(kWorked.substr(0, 9));
  line->failRead = true;
  const int purges = line->receivePurges;
  Tick(Model::Wildcat);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Ошибка чтения из порта COM3"});
  EXPECT_EQ(ui.timerOnAtMessage, std::vector<bool>{false});
  EXPECT_EQ(ui.timerSwitches, (std::vector<bool>{false, true}));
  EXPECT_EQ(line->receivePurges, purges + 1);
  EXPECT_EQ(ui.memo, kWorkedText);
  EXPECT_EQ(LogFile(), Block(kWorkedText));
}

TEST_F(ContinuousStep, LogFailureIsCountedNotRaised) {
  OpenModel(Model::Kingbird, false);
  WriteFileBytes(dir.File("plain"), "x");
  DeviceSettings.DataFileName = dir.File("plain/results.txt");
  line->Arrive(WithCheck(kWorked));
  EXPECT_NO_THROW(Tick(Model::Kingbird));
  EXPECT_EQ(ui.memo, kWorkedText);
  EXPECT_EQ(FileErrorCount, 1);
}

TEST_F(ContinuousStep, NothingLoggedWithSavingOff) {
  OpenModel(Model::Wildcat, false);
  DeviceSettings.DataNeedSaveCont = false;
  line->Arrive(kWorked);
  Tick(Model::Wildcat);
  EXPECT_EQ(ui.memo, kWorkedText);
  EXPECT_EQ(LogFile(), "<none>");
}

}  // namespace
}  // namespace trevalo::test
