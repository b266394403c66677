// The hand-over of the simulator's bytes to the program, on a clock the test moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Delivery.h"

namespace scalesim {
namespace {

constexpr std::int64_t kMs = 1000000;
// 4800 8E1: 11 bits a character.
constexpr std::int64_t kCharNs = 11 * 1000000000LL / 4800;

struct Piece {
  std::int64_t atNs;
  std::string bytes;
};

// Feeds one byte every character time from 0 and samples the hand-over every 100 us.
std::vector<Piece> Deliver(const DeliverySpec& spec, const std::string& bytes, int jitterMs = 0) {
  Handover handover(3);
  handover.Configure(spec, kCharNs, jitterMs);
  std::vector<Piece> pieces;
  std::size_t next = 0;
  for (std::int64_t now = 0; now < 1100 * kMs; now += 100000) {
    while (next < bytes.size() && static_cast<std::int64_t>(next) * kCharNs <= now) {
      handover.Arrive(bytes.substr(next++, 1), now);
    }
    const std::string due = handover.TakeDue(now);
    if (!due.empty()) pieces.push_back({now, due});
  }
  EXPECT_EQ(handover.NextDueNs(), -1);
  return pieces;
}

std::vector<std::size_t> Sizes(const std::vector<Piece>& pieces) {
  std::vector<std::size_t> sizes;
  for (const Piece& p : pieces) sizes.push_back(p.bytes.size());
  return sizes;
}

const std::string kRecord = "521000432100451000";

TEST(SimDelivery, FifoHandsOverItsLevelThenTheRestFourCharactersAfterTheLastByte) {
  const auto pieces = Deliver({DeliveryKind::Fifo, 8, 16}, kRecord);
  EXPECT_EQ(Sizes(pieces), (std::vector<std::size_t>{8, 8, 2}));
  // The eighth byte arrives at 7 character times; the last two wait out the FIFO's timeout.
  EXPECT_NEAR(pieces[0].atNs, 7 * kCharNs, 200000);
  EXPECT_NEAR(pieces[2].atNs, (17 + kFifoTimeoutCharacters) * kCharNs, 200000);
  std::string joined;
  for (const Piece& p : pieces) joined += p.bytes;
  EXPECT_EQ(joined, kRecord);
}

TEST(SimDelivery, UsbHandsOverOnItsTimerAndOnAFullPacket) {
  const auto pieces = Deliver({DeliveryKind::Usb, 14, 16}, kRecord);
  // 41 ms on the wire: the timer's ticks at 16, 32 and 48 ms.
  ASSERT_EQ(pieces.size(), 3u);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i].atNs, static_cast<std::int64_t>(i + 1) * 16 * kMs);
  }
  const auto packets = Deliver({DeliveryKind::Usb, 14, 1000}, std::string(150, '7'));
  EXPECT_EQ(Sizes(packets), (std::vector<std::size_t>{64, 64, 22}));
}

TEST(SimDelivery, ByteAndChunkHandOverAtOnce) {
  EXPECT_EQ(Sizes(Deliver({DeliveryKind::Byte, 14, 16}, "0123")),
            (std::vector<std::size_t>{1, 1, 1, 1}));
  Handover chunk;
  chunk.Configure({}, kCharNs, 0);
  chunk.Arrive(kRecord, 5 * kMs);
  EXPECT_EQ(chunk.TakeDue(5 * kMs), kRecord);
}

TEST(SimDelivery, JitterMakesHandOversLateButKeepsTheirOrder) {
  const auto plain = Deliver({DeliveryKind::Fifo, 4, 16}, kRecord);
  const auto late = Deliver({DeliveryKind::Fifo, 4, 16}, kRecord, 5);
  std::string joined;
  std::int64_t previous = 0;
  for (const Piece& p : late) {
    EXPECT_GE(p.atNs, previous);
    previous = p.atNs;
    joined += p.bytes;
  }
  EXPECT_EQ(joined, kRecord);
  ASSERT_FALSE(late.empty());
  EXPECT_GE(late.back().atNs, plain.back().atNs);
  EXPECT_LE(late.back().atNs, plain.back().atNs + 5 * kMs + 200000);
}

}  // namespace
}  // namespace scalesim
