#pragma once
// The traffic monitor's rows: the last line events, newest at the bottom, bounded so that a
// session of any length holds the same memory; the oldest rows are dropped and counted. The
// texts of each column, as the technician reads them.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "serial/LineEvent.h"

namespace trevalo {

// The mark of a direction: → sent, ← received, ✕ discarded, ⇐ a framed record, ⊘ bytes a
// reader dropped, ! an event.
const char* DirectionSymbol(LineDirection direction);
// A cell's text (UTF-8).
std::string MonitorCellText(const LineEvent& event, int column);
// One row as a line of text, the columns separated by tabs (copy and save).
std::string MonitorRowText(const LineEvent& event);
// The column captions.
const char* MonitorColumnCaption(int column);

class MonitorBuffer {
 public:
  static constexpr std::size_t kCapacity = 20000;
  enum Column { kTime, kPort, kDirection, kHex, kText, kReading, kColumnCount };

  explicit MonitorBuffer(std::size_t capacity = kCapacity);

  // How a batch goes in: its first rows that would come and go within it are dropped straight
  // away, and the oldest rows there are make room for the rest.
  struct BatchPlan {
    std::size_t skip = 0;        // of the batch
    std::size_t dropOldest = 0;  // of the rows there
    std::size_t adding = 0;
  };
  BatchPlan PlanFor(std::size_t batchSize) const;

  // Appends at the bottom, dropping the oldest row first when full.
  void Append(LineEvent&& event);
  // Appends a batch by its plan (the caller may announce the plan's changes first).
  void Append(std::vector<LineEvent>&& batch, const BatchPlan& plan);
  void Append(std::vector<LineEvent> batch) { Append(std::move(batch), PlanFor(batch.size())); }
  // Drops the oldest rows and counts them.
  void DropOldest(std::size_t count);
  // Empties the rows and the drop count.
  void Clear();
  // Counts events dropped before they reached the table (held back too long by a pause).
  void CountDropped(std::uint64_t count) { dropped_ += count; }

  std::size_t Size() const { return rows_.size(); }
  bool Full() const { return rows_.size() == capacity_; }
  std::size_t Capacity() const { return capacity_; }
  // Rows dropped since the last Clear.
  std::uint64_t Dropped() const { return dropped_; }
  const LineEvent& At(std::size_t row) const { return rows_[row]; }

 private:
  std::size_t capacity_;
  std::deque<LineEvent> rows_;
  std::uint64_t dropped_ = 0;
};

}  // namespace trevalo
