// The framer of status records on its own: from a stream of records in any pieces, with bytes
// lost, doubled, records cut short and noise between them, what it yields as a record is always
// a record the scale sent, never bytes of two records or of noise. Its limit is the check
// character's: a stray start byte right before a record that lost a byte makes bytes that begin
// and end as a record does, which a 7-bit sum passes one time in 128 (about one such in a few
// thousand of these streams; none in the seeds below).
#include "protocols/StatusRecordFramer.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace trevalo {
namespace {

// A record of 17 bytes, or 18 with the check character (model 1's rule), from a number.
std::string MakeRecord(int n, bool withCheck) {
  std::string record = "\x02";
  record += static_cast<char>(0x30 | (n % 8));
  // Now and then, with the check character, a status byte of 0x02: a start byte inside.
  record += static_cast<char>(withCheck && n % 5 == 0 ? 0x02 : 0x30 | (n % 16));
  record += static_cast<char>(0x20);
  const std::string digits = std::to_string(100000 + (n * 7919LL) % 900000);
  record += digits.substr(0, 6) + std::string("000500");
  record += '\r';
  if (withCheck) {
    unsigned sum = 0;
    for (const char c : record) sum += static_cast<unsigned char>(c);
    record += static_cast<char>(128 - (sum & 0x7F));
  }
  return record;
}

TEST(StatusRecordFramer, YieldsOnlyRecordsTheScaleSent) {
  for (const bool withCheck : {false, true}) {
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (withCheck ? ", 18 bytes" : ", 17 bytes"));
      std::mt19937 random(seed);
      auto chance = [&](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
      };
      std::set<std::string> sent;  // the bytes a record shows: all but the check character
      std::string stream;
      int whole = 0;
      for (int n = 0; n < 40; ++n) {
        std::string record = MakeRecord(static_cast<int>(seed) * 100 + n, withCheck);
        sent.insert(record.substr(0, 17));
        if (chance(10)) {  // a byte lost
          record.erase(std::uniform_int_distribution<std::size_t>(0, record.size() - 1)(random), 1);
        } else if (chance(10)) {  // a byte doubled
          const std::size_t at =
              std::uniform_int_distribution<std::size_t>(0, record.size() - 1)(random);
          record.insert(at, 1, record[at]);
        } else if (chance(10)) {  // cut short, after its start byte
          record.resize(std::uniform_int_distribution<std::size_t>(2, record.size() - 1)(random));
        } else {
          ++whole;
        }
        stream += record;
        // Noise between records: letters and digits, never the CR that ends a record; start
        // bytes too where the check character is tested. (A stray start byte right before a
        // record that lost a byte makes 17 bytes that begin and end as a record does: only the
        // check character tells them from one.)
        if (chance(20)) {
          const int count = std::uniform_int_distribution<int>(1, 30)(random);
          for (int i = 0; i < count; ++i) {
            stream += withCheck && chance(15) ? '\x02' : static_cast<char>('0' + random() % 40);
          }
        }
      }

      // Model 1 with the check tests it; without, the 18th byte of each record is not looked at.
      StatusRecordFramer framer(withCheck ? 18 : 17, withCheck, 8);
      std::size_t taken = 0;
      int records = 0;
      for (std::size_t at = 0; at < stream.size();) {
        const std::size_t piece = std::uniform_int_distribution<std::size_t>(1, 64)(random);
        const std::string part = stream.substr(at, piece);
        at += part.size();
        for (const auto& p :
             framer.Take(reinterpret_cast<const std::uint8_t*>(part.data()), part.size())) {
          taken += p.bytes.size();
          if (p.kind != StatusRecordFramer::Kind::kRecord) continue;
          ++records;
          ASSERT_EQ(p.bytes.size(), withCheck ? 18u : 17u);
          EXPECT_EQ(sent.count(p.bytes.substr(0, 17)), 1u)
              << "not sent as one record: " << ::testing::PrintToString(p.bytes);
        }
      }
      // Every byte is accounted for, as record, failed record or junk, or still held.
      EXPECT_EQ(taken + framer.Held().size(), stream.size());
      EXPECT_LT(framer.Held().size(), withCheck ? 18u : 17u);
      // The whole records are read, bar those that damage next to them swallowed.
      EXPECT_GE(records, whole / 2);
    }
  }
}

TEST(StatusRecordFramer, HoldsARecordsFirstBytesUntilTheRestComes) {
  const std::string record = MakeRecord(1, true);
  StatusRecordFramer framer(18, true, 8);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(record.data());
  EXPECT_TRUE(framer.Take(bytes, 10).empty());
  EXPECT_EQ(framer.Held(), record.substr(0, 10));
  const auto pieces = framer.Take(bytes + 10, 8);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].kind, StatusRecordFramer::Kind::kRecord);
  EXPECT_EQ(pieces[0].bytes, record);
  // What is held goes when told: the bytes after a silence do not continue it.
  framer.Take(bytes, 5);
  EXPECT_EQ(framer.Drop(), record.substr(0, 5));
  EXPECT_EQ(framer.Held(), "");
}

}  // namespace
}  // namespace trevalo
