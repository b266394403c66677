#pragma once
// The rules of reading, writing, purging and counting waiting bytes that every serial backend
// keeps, as one typed suite: the fake line, a pseudo-terminal under the POSIX backend and, on
// Windows, a pair of joined COM ports under the Win32 backend each run it.
//
// A backend for the suite is a class with:
//   std::string SkipReason()       non-empty when it cannot run here, saying why
//   SerialPort& Port()             the port under test, open at 9600 baud 8N1
//   void PeerSends(bytes)          the other end sends now
//   void PeerSendsLater(pieces)    each piece sent its delay after the call, in the background
//   std::string PeerReceives(n, wait)   what the port wrote, up to n bytes or until wait ends
//   bool LetArrive(n)              waits until the port counts n bytes waiting
//   Nanos Now()                    the clock the port's time-outs run on
//   Nanos LastSent()               when the last piece of PeerSendsLater was sent (just before)
//   bool HangUp()                  the other end goes away; false where it cannot
//   std::string FirstByteRuleSkip()   why the system under it breaks the first-byte rule, or ""
//   static constexpr milliseconds kLate   how late a time-out may end on this backend
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "serial/ReadDeadline.h"
#include "serial/SerialPort.h"

namespace trevalo::test {

using std::chrono::milliseconds;

struct Piece {
  milliseconds delay;
  std::string bytes;
};

template <typename Backend>
class PortContract : public ::testing::Test {
 protected:
  void SetUp() override {
    backend.emplace();
    const std::string reason = backend->SkipReason();
    if (!reason.empty()) GTEST_SKIP() << reason;
  }
  void TearDown() override { backend.reset(); }

  SerialPort& Port() { return backend->Port(); }

  std::string Read(std::uint32_t n, const PortTimeouts& timeouts) {
    EXPECT_TRUE(Port().SetCommTimeouts(timeouts));
    std::string bytes(n, '\0');
    std::uint32_t got = 99;
    EXPECT_TRUE(Port().Read(reinterpret_cast<std::uint8_t*>(bytes.data()), n, got))
        << PortErrorKindName(Port().LastError().kind) << ": " << Port().LastError().systemText;
    bytes.resize(got);
    return bytes;
  }
  std::uint32_t Waiting() {
    std::uint32_t errors = 0, waiting = 0;
    EXPECT_TRUE(Port().ClearCommError(errors, waiting));
    EXPECT_EQ(errors, 0u);
    return waiting;
  }
  // Where a bound counts from a piece the peer's thread sends after a sleep: that thread may
  // wake a little early by the system timer's granularity (seen under Wine).
  static constexpr long long kPeerSlackMs = 5;

  long long MillisSince(std::chrono::nanoseconds start) {
    return std::chrono::duration_cast<milliseconds>(backend->Now() - start).count();
  }
  // A time-out ends no earlier than its bound and at most kLate after it.
  void ExpectEndedAt(std::chrono::nanoseconds start, long long boundMs) {
    const long long elapsed = MillisSince(start);
    EXPECT_GE(elapsed, boundMs);
    EXPECT_LE(elapsed, boundMs + Backend::kLate.count());
  }

  std::optional<Backend> backend;
};

TYPED_TEST_SUITE_P(PortContract);

TYPED_TEST_P(PortContract, WritePutsTheBytesOnTheLineUnchanged) {
  ASSERT_TRUE(this->Port().SetCommTimeouts({5, 2, 100, 2, 100}));
  const std::string bytes(
      "\x00\x00\x02"
      "123456\r\n\xFF\x11\x13\x03",
      16);
  std::uint32_t written = 0;
  ASSERT_TRUE(this->Port().Write(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                 static_cast<std::uint32_t>(bytes.size()), written));
  EXPECT_EQ(written, bytes.size());
  EXPECT_EQ(this->backend->PeerReceives(bytes.size(), milliseconds(2000)), bytes);
  EXPECT_EQ(this->backend->PeerReceives(1, milliseconds(50)), "") << "nothing added";
}

TYPED_TEST_P(PortContract, EveryByteValueArrivesAsSent) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  all += "\xFF\xFF";  // a doubled 0xFF from the scale stays two bytes
  this->backend->PeerSends(all);
  EXPECT_EQ(this->Read(static_cast<std::uint32_t>(all.size()), {1000, 0, 5000, 0, 0}), all);
}

TYPED_TEST_P(PortContract, ReadThatGetsAllItsBytesEndsAtOnce) {
  this->backend->PeerSends("000123000456000789");
  ASSERT_TRUE(this->backend->LetArrive(18));
  auto start = this->backend->Now();
  EXPECT_EQ(this->Read(18, {10, 4, 150, 4, 250}), "000123000456000789");
  EXPECT_LT(this->MillisSince(start), 222) << "ended before the total time-out";

  // Bytes that come in pieces, each within the interval, are all collected.
  start = this->backend->Now();
  this->backend->PeerSendsLater(
      {{milliseconds(15), "AB"}, {milliseconds(30), "CD"}, {milliseconds(45), "EF"}});
  EXPECT_EQ(this->Read(6, {1000, 0, 5000, 0, 0}), "ABCDEF");
  EXPECT_GE(this->MillisSince(start), 45 - TestFixture::kPeerSlackMs);
}

TYPED_TEST_P(PortContract, ReadEndsOnTheIntervalAfterTheLastByte) {
  // Later than the interval after the read began: the interval only runs once bytes came.
  const auto start = this->backend->Now();
  this->backend->PeerSendsLater({{milliseconds(120), "12345"}});
  EXPECT_EQ(this->Read(18, {40, 0, 5000, 0, 0}), "12345");
  EXPECT_GE(this->MillisSince(start), 120 + 40 - TestFixture::kPeerSlackMs);
  this->ExpectEndedAt(this->backend->LastSent(), 40);
}

TYPED_TEST_P(PortContract, ReadEndsOnTheTotalTimeout) {
  // Nothing comes: 4 x 18 + 150 = 222 ms, the interval never starts.
  auto start = this->backend->Now();
  EXPECT_EQ(this->Read(18, {10, 4, 150, 4, 250}), "");
  this->ExpectEndedAt(start, 222);

  // Bytes keep coming, closer together than the interval: 2 x 40 + 100 = 180 ms.
  std::vector<Piece> stream;
  for (int i = 1; i <= 40; ++i) stream.push_back({milliseconds(10 * i), "x"});
  start = this->backend->Now();
  this->backend->PeerSendsLater(stream);
  const std::string got = this->Read(40, {1000, 2, 100, 0, 0});
  this->ExpectEndedAt(start, 180);
  EXPECT_GT(got.size(), 0u);
  EXPECT_LT(got.size(), 40u);
  EXPECT_EQ(got, std::string(got.size(), 'x'));
}

// With no time-outs at all the read waits for all its bytes, however long they take.
TYPED_TEST_P(PortContract, AllZeroTimeoutsWaitForEveryByte) {
  const auto start = this->backend->Now();
  this->backend->PeerSendsLater({{milliseconds(100), "AB"}, {milliseconds(300), "C"}});
  EXPECT_EQ(this->Read(3, {0, 0, 0, 0, 0}), "ABC");
  EXPECT_GE(this->MillisSince(start), 300 - TestFixture::kPeerSlackMs);
}

// An interval alone: no bound until the first byte, then the interval ends the read.
TYPED_TEST_P(PortContract, IntervalAloneWaitsForTheFirstByte) {
  const auto start = this->backend->Now();
  this->backend->PeerSendsLater({{milliseconds(250), "AB"}});
  EXPECT_EQ(this->Read(18, {30, 0, 0, 0, 0}), "AB");
  EXPECT_GE(this->MillisSince(start), 250 + 30 - TestFixture::kPeerSlackMs);
  this->ExpectEndedAt(this->backend->LastSent(), 30);
}

TYPED_TEST_P(PortContract, MaxdwordIntervalReturnsAtOnceWithWhatIsThere) {
  auto start = this->backend->Now();
  EXPECT_EQ(this->Read(18, {kMaxDword, 0, 0, 0, 0}), "");
  this->ExpectEndedAt(start, 0);

  this->backend->PeerSends("XY");
  ASSERT_TRUE(this->backend->LetArrive(2));
  start = this->backend->Now();
  EXPECT_EQ(this->Read(18, {kMaxDword, 0, 0, 0, 0}), "XY");
  this->ExpectEndedAt(start, 0);
}

TYPED_TEST_P(PortContract, MaxdwordIntervalAndMultiplierReturnWithTheFirstBytes) {
  auto start = this->backend->Now();
  EXPECT_EQ(this->Read(18, {kMaxDword, kMaxDword, 200, 0, 0}), "");
  this->ExpectEndedAt(start, 200);

  const std::string skip = this->backend->FirstByteRuleSkip();
  if (!skip.empty()) GTEST_SKIP() << skip;
  start = this->backend->Now();
  this->backend->PeerSendsLater({{milliseconds(80), "Q"}, {milliseconds(500), "R"}});
  EXPECT_EQ(this->Read(18, {kMaxDword, kMaxDword, 1000, 0, 0}), "Q");
  this->ExpectEndedAt(start, 80);
}

TYPED_TEST_P(PortContract, BytesWaitingCountsDataBytes) {
  EXPECT_EQ(this->Waiting(), 0u);
  // On a terminal the line discipline doubles the 0xFF; the count is of the bytes a read gets.
  this->backend->PeerSends(
      "\x02"
      "AB\xFF"
      "CD\r");
  ASSERT_TRUE(this->backend->LetArrive(7));
  EXPECT_EQ(this->Waiting(), 7u);
  EXPECT_EQ(this->Read(3, {10, 4, 150, 4, 250}),
            "\x02"
            "AB");
  EXPECT_EQ(this->Waiting(), 4u);
  EXPECT_EQ(this->Read(4, {10, 4, 150, 4, 250}),
            "\xFF"
            "CD\r");
  EXPECT_EQ(this->Waiting(), 0u);
}

TYPED_TEST_P(PortContract, PurgeDiscardsTheInputReceivedSoFar) {
  this->backend->PeerSends("old reply");
  ASSERT_TRUE(this->backend->LetArrive(9));
  // Part of it already read, part still waiting.
  EXPECT_EQ(this->Read(2, {100, 0, 2000, 0, 0}), "ol");
  this->backend->PeerSends("\xFF");
  ASSERT_TRUE(this->backend->LetArrive(8));
  ASSERT_TRUE(this->Port().Purge(true, false));
  EXPECT_EQ(this->Waiting(), 0u);

  this->backend->PeerSends("new");
  EXPECT_EQ(this->Read(18, {100, 0, 2000, 0, 0}), "new");
  EXPECT_TRUE(this->Port().Purge(true, true));
}

TYPED_TEST_P(PortContract, AClosedPortFailsEveryCall) {
  this->Port().Close();
  EXPECT_FALSE(this->Port().IsOpen());
  std::uint8_t buffer[4] = {};
  std::uint32_t count = 0, errors = 0, waiting = 0;
  EXPECT_FALSE(this->Port().Read(buffer, 1, count));
  EXPECT_FALSE(this->Port().Write(buffer, 1, count));
  EXPECT_FALSE(this->Port().ClearCommError(errors, waiting));
  EXPECT_FALSE(this->Port().Purge(true, true));
  EXPECT_FALSE(this->Port().SetCommTimeouts({10, 4, 150, 4, 250}));
  EXPECT_EQ(this->Port().LastError().kind, PortErrorKind::kOther)
      << "a closed port is no lost device";
}

TYPED_TEST_P(PortContract, AVanishedPeerFailsReadsWritesAndQueriesAsHungUp) {
  ASSERT_TRUE(this->Port().SetCommTimeouts({1000, 100, 5000, 100, 5000}));
  this->backend->PeerSends("AB");
  ASSERT_TRUE(this->backend->LetArrive(2));
  if (!this->backend->HangUp()) GTEST_SKIP() << "the other end cannot go away here";

  // What came before the hang-up can still be read.
  std::uint8_t buffer[18] = {};
  std::uint32_t got = 0;
  ASSERT_TRUE(this->Port().Read(buffer, 2, got));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "AB");

  auto expectHungUp = [this](const char* call) {
    const PortError& cause = this->Port().LastError();
    EXPECT_EQ(cause.kind, PortErrorKind::kHungUp)
        << call << ": " << PortErrorKindName(cause.kind) << ", " << cause.systemText;
    EXPECT_FALSE(cause.systemText.empty()) << call;
    EXPECT_FALSE(cause.devicePath.empty()) << call;
  };
  auto start = this->backend->Now();
  EXPECT_FALSE(this->Port().Read(buffer, 18, got));
  EXPECT_LT(this->MillisSince(start), 1000);
  expectHungUp("Read");
  start = this->backend->Now();
  std::uint32_t written = 0;
  EXPECT_FALSE(this->Port().Write(buffer, 3, written));
  EXPECT_LT(this->MillisSince(start), 1000);
  expectHungUp("Write");
  std::uint32_t errors = 0, waiting = 0;
  EXPECT_FALSE(this->Port().ClearCommError(errors, waiting));
  expectHungUp("ClearCommError");
}

REGISTER_TYPED_TEST_SUITE_P(PortContract, WritePutsTheBytesOnTheLineUnchanged,
                            EveryByteValueArrivesAsSent, ReadThatGetsAllItsBytesEndsAtOnce,
                            ReadEndsOnTheIntervalAfterTheLastByte, ReadEndsOnTheTotalTimeout,
                            AllZeroTimeoutsWaitForEveryByte, IntervalAloneWaitsForTheFirstByte,
                            MaxdwordIntervalReturnsAtOnceWithWhatIsThere,
                            MaxdwordIntervalAndMultiplierReturnWithTheFirstBytes,
                            BytesWaitingCountsDataBytes, PurgeDiscardsTheInputReceivedSoFar,
                            AClosedPortFailsEveryCall,
                            AVanishedPeerFailsReadsWritesAndQueriesAsHungUp);

}  // namespace trevalo::test
