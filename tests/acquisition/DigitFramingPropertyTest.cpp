// The property of digit-record framing, on random lines: whatever the scale's stream (pauses of
// 0 to 200 ms, noise, bytes lost or doubled, records cut short, another pace), whatever hands its
// bytes over (byte by byte, whole records, a UART's FIFO, a USB adapter's latency timer, with
// jitter) and however late the program's reads and ticks come, every reading the ticks show is
// one record the scale sent whole. TREVALO_FRAMING_STREAMS sets how many streams (a long run
// by hand); the figures are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Delivery.h"
#include "acquisition/PollingTimer.h"
#include "core/Models.h"
#include "core/ReadingTime.h"
#include "serial/Link.h"
#include "serial/fake/FakeSerialPort.h"
#include "settings/DeviceSettings.h"
#include "support/FakeUi.h"
#include "support/ProgramState.h"

namespace trevalo::test {
namespace {

constexpr std::int64_t kCharNs = 2291667;  // 11 bits at 4800 baud

struct Stream {
  std::map<std::string, std::size_t> records;  // each whole record sent, by its text, its index
  std::vector<bool> clearOfOthers;  // a record with 50 ms or more of silence on both sides
  std::uint64_t endMs = 0;
};

struct Figures {
  std::uint64_t sent = 0;
  std::uint64_t clear = 0;  // of those, with 50 ms or more of pause around them
  std::uint64_t read = 0;
  std::uint64_t wrong = 0;
};

std::uint64_t StreamCount() {
  const char* text = std::getenv("TREVALO_FRAMING_STREAMS");
  return text != nullptr ? std::strtoull(text, nullptr, 10) : 150;
}

class DigitFramingProperty : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    line = InstallFakeSerial();
    DeviceSettings.SerialNum = 3;
  }
  void TearDown() override {
    ResetLink();
    UninstallFakeSerial();
  }

  // Puts one random stream on the line through one random hand-over; returns what was sent.
  Stream Schedule(std::mt19937& random, std::uint64_t fromMs, std::string& delivery) {
    auto pick = [&random](int lo, int hi) {
      return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    static const char* const kDeliveries[] = {"byte",   "chunk",   "fifo:1", "fifo:4",
                                              "fifo:8", "fifo:14", "usb:1",  "usb:16"};
    scalesim::DeliverySpec spec;
    delivery = kDeliveries[pick(0, 7)];
    scalesim::SetDelivery(delivery, spec);
    const int jitter = pick(0, 5);
    delivery += " jitter " + std::to_string(jitter);
    scalesim::Handover handover(static_cast<std::uint32_t>(random()));
    handover.Configure(spec, kCharNs, jitter);

    auto release = [&](std::int64_t untilNs) {
      for (std::int64_t due = handover.NextDueNs(); due >= 0 && due <= untilNs;
           due = handover.NextDueNs()) {
        line->ArriveAt(static_cast<std::uint64_t>((due + 999999) / 1000000), handover.TakeDue(due));
      }
    };

    Stream stream;
    std::int64_t t = static_cast<std::int64_t>(fromMs) * 1000000;
    std::vector<std::int64_t> pauses;
    std::vector<int> recordAt;  // segment -> record index, or -1
    const int segments = pick(20, 40);
    bool lastWasFault = true;
    for (int s = 0; s < segments; ++s) {
      // A pause before each segment; short ones often, as back-to-back streams have.
      const std::int64_t pauseMs = pick(0, 3) == 0 ? pick(0, 12) : pick(0, 200);
      t += pauseMs * 1000000;
      pauses.push_back(pauseMs);
      // A fault only between whole records: two faults side by side can make eighteen digits
      // that no timing tells from a record.
      const int kind = lastWasFault ? 0 : pick(0, 10);
      lastWasFault = kind >= 6;
      std::string digits(18, '0');
      for (char& c : digits) c = static_cast<char>('0' + pick(0, 9));
      // Every record distinct: the shown reading names the record it came from.
      const std::string id = std::to_string(stream.records.size() + 1000 * fromMs);
      std::copy(id.begin(), id.end(), digits.begin());
      std::string bytes = digits;
      std::int64_t charNs = kCharNs;
      std::uint32_t errorMask = 0;
      std::size_t lostAt = std::string::npos;
      switch (kind) {
        case 6:  // cut short
          bytes.resize(static_cast<std::size_t>(pick(1, 17)));
          break;
        case 7:  // a byte sent twice
          bytes.insert(static_cast<std::size_t>(pick(0, 17)), 1, bytes[0]);
          break;
        case 8:  // a byte lost on the way: its time passes with nothing
          lostAt = static_cast<std::size_t>(pick(1, 16));
          break;
        case 9: {  // noise: a line error, or bytes that are not all digits
          bytes.resize(static_cast<std::size_t>(pick(1, 30)));
          for (char& c : bytes) c = static_cast<char>(pick(0, 255));
          if (pick(0, 1) == 0) {
            errorMask = CE_RXPARITY;
          } else {
            bytes[static_cast<std::size_t>(pick(0, static_cast<int>(bytes.size()) - 1))] = 'x';
          }
          break;
        }
        case 10: {  // the scale's line at another speed: what the UART makes of it
          const bool faster = pick(0, 1) == 0;
          charNs = faster ? kCharNs / 2 : kCharNs * 2;
          bytes.resize(static_cast<std::size_t>(faster ? 36 : 9));
          for (char& c : bytes) c = static_cast<char>(pick(0, 255));
          errorMask = CE_FRAME;
          break;
        }
        default:
          break;
      }
      recordAt.push_back(kind < 6 ? static_cast<int>(stream.records.size()) : -1);
      if (kind < 6) stream.records.emplace(digits, stream.records.size());

      std::string whole;
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        t += charNs;
        if (i == lostAt) continue;
        if (delivery.rfind("chunk", 0) == 0) {
          whole += bytes[i];
          continue;
        }
        release(t);
        handover.Arrive(bytes.substr(i, 1), t);
        if (errorMask != 0) line->FlagErrorsAt(static_cast<std::uint64_t>(t / 1000000), errorMask);
      }
      if (!whole.empty()) {
        release(t);
        handover.Arrive(whole, t);
      }
    }
    release(INT64_MAX);
    stream.endMs = static_cast<std::uint64_t>(t / 1000000) + 1000;

    // Which records stand apart from their neighbours by at least 50 ms.
    stream.clearOfOthers.assign(stream.records.size(), false);
    for (std::size_t s = 0; s < recordAt.size(); ++s) {
      if (recordAt[s] < 0) continue;
      const bool before = pauses[s] >= 50;
      const bool after = s + 1 == pauses.size() || pauses[s + 1] >= 50;
      stream.clearOfOthers[static_cast<std::size_t>(recordAt[s])] = before && after;
    }
    return stream;
  }

  std::shared_ptr<FakeLine> line;
  FakeUi ui;
};

TEST_F(DigitFramingProperty, EveryReadingIsOneRecordTheScaleSentWhole) {
  Figures all;
  std::map<std::string, Figures> byDelivery;
  const std::uint64_t streams = StreamCount();
  for (std::uint64_t n = 0; n < streams; ++n) {
    std::mt19937 random(static_cast<std::uint32_t>(n * 7919 + 17));
    auto pick = [&random](int lo, int hi) {
      return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    ResetProgramState();
    line = InstallFakeSerial();
    DeviceSettings.SerialNum = 3;
    ModelIndex = IndexOf(Model::IcsNt);
    OpenPort(ui);
    // A loaded machine: some reads take their bytes late, or return late.
    line->lateness = [&pick]() -> std::uint64_t {
      return pick(0, 4) == 0 ? static_cast<std::uint64_t>(pick(1, 10)) : 0;
    };

    std::string delivery;
    const Stream stream =
        Schedule(random, line->Now() + static_cast<std::uint64_t>(pick(0, 300)), delivery);
    SCOPED_TRACE("stream " + std::to_string(n) + ", " + delivery);
    Figures figures;
    figures.sent = stream.records.size();
    figures.clear = static_cast<std::uint64_t>(
        std::count(stream.clearOfOthers.begin(), stream.clearOfOthers.end(), true));

    std::uint64_t nextTick = line->Now();
    std::size_t lastIndex = 0;
    bool any = false;
    while (line->Now() < stream.endMs) {
      // The window's timer, late by up to 10 ms now and then.
      const std::uint64_t at = nextTick + (pick(0, 3) == 0 ? pick(0, 10) : 0);
      if (line->Now() < at) line->Advance(at - line->Now());
      const std::uint64_t before = ReadingsTaken;
      Timer1Timer(ui);
      nextTick = std::max(nextTick + 100, line->Now());
      if (ReadingsTaken == before) continue;
      const std::string shown(reinterpret_cast<const char*>(RxBuffer), 18);
      const auto found = stream.records.find(shown);
      // Shown at most once each, and in the order sent.
      if (found == stream.records.end() || (any && found->second <= lastIndex)) {
        ++figures.wrong;
        ADD_FAILURE() << "shown \"" << shown << "\" at " << line->Now() << " ms"
                      << (found == stream.records.end()
                              ? std::string(", never sent")
                              : ", record " + std::to_string(found->second) + " after " +
                                    std::to_string(lastIndex));
        continue;
      }
      ++figures.read;
      any = true;
      lastIndex = found->second;
    }
    for (Figures* f : {&all, &byDelivery[delivery.substr(0, delivery.find(' '))]}) {
      f->sent += figures.sent;
      f->clear += figures.clear;
      f->read += figures.read;
      f->wrong += figures.wrong;
    }
  }
  std::cout << "streams " << streams << ": records sent " << all.sent << " (" << all.clear
            << " with pauses of 50 ms or more around them), read " << all.read << ", wrong "
            << all.wrong << "\n";
  for (const auto& [name, f] : byDelivery) {
    std::cout << "  " << name << ": sent " << f.sent << ", apart " << f.clear << ", read " << f.read
              << ", wrong " << f.wrong << "\n";
  }
  EXPECT_EQ(all.wrong, 0u);
  // Not a bound on completeness (the ticks show one record each), but a framer that reads
  // nothing passes no property worth having.
  EXPECT_GT(all.read, all.clear / 2);
}

}  // namespace
}  // namespace trevalo::test
