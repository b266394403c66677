#pragma once
// The simulated scale: takes the bytes the program sends and the passing of time, and produces
// the bytes the scale puts on the line. No I/O here; the caller moves the bytes and the clock.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "DigitProtocol.h"
#include "LetterProtocol.h"
#include "ScaleState.h"

namespace scalesim {

class Scale {
 public:
  explicit Scale(const ScaleState& initial, std::uint32_t seed = 1);

  ScaleState& State() { return state_; }
  const ScaleState& State() const { return state_; }

  // Bytes from the program, received at nowMs (a monotonic millisecond clock).
  void Receive(std::string_view bytes, std::int64_t nowMs);
  // Queues whatever is due by nowMs: delayed answers, continuous records, the pauseless stream.
  void Advance(std::int64_t nowMs);
  // When Advance next has something to do; -1 when nothing is scheduled.
  std::int64_t NextDueMs() const;
  // Paced output still on its way: the next continuous record waits until the line is free,
  // so that no pause between records is lost to a late line.
  void SetLineBusy(bool busy) { lineBusy_ = busy; }
  // Restarts the output schedule after a change of mode, rate, power or line settings.
  void RestartOutput(std::int64_t nowMs);

  // Bytes ready for the line, already cut to 7 bits on a 7-bit line.
  std::string TakeOutput();
  // What the scale did, one line each, for the verbose log.
  std::vector<std::string> TakeEvents();

  // From the start of one continuous record to the next: by the rate, or the record's own time
  // on the line and the pause after it.
  std::int64_t RecordPeriodMs() const;
  // The record that continuous output sends for this model, as the state stands.
  std::string Record() const;
  // The answer to 'P' (and what model 2 prints on its own).
  std::string Report() const { return EncodeReport(state_); }

  // Operator's injections. Each returns an empty text when sent, else why not.
  std::string SendReport();
  std::string SendRecord();
  std::string SendGarbage(int count);
  // Model 1, 2: a status record whose check character is wrong; models 0, 3, 5: a digit
  // record with a space in the units place of the weight.
  std::string SendCorrupt();
  // The record's first `length` bytes (length < 0: all but the last).
  std::string SendShort(int length);

 private:
  void Queue(const std::string& bytes);
  void Reply(std::string bytes, std::int64_t nowMs, const char* what);
  void Event(std::string text) { events_.push_back(std::move(text)); }
  void OnLetter(char letter, std::int64_t nowMs);
  void OnDigitCommand(const DigitCommand& command, std::int64_t nowMs);

  struct Pending {
    std::int64_t dueMs;
    std::string bytes;
  };

  ScaleState state_;
  DigitCommandParser digitParser_;
  std::mt19937 random_;
  std::string output_;
  std::vector<std::string> events_;
  std::vector<Pending> pending_;
  std::int64_t nowMs_ = 0;
  std::int64_t nextRecordMs_ = -1;
  bool lineBusy_ = false;
  // Pauseless stream: bytes sent since streamStartMs_, and the rest of the record under way.
  std::int64_t streamStartMs_ = 0;
  std::int64_t streamSent_ = 0;
  std::string streamRest_;
};

}  // namespace scalesim
