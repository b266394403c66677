#pragma once
// The traffic monitor's rows: the last line events, newest at the bottom, bounded so that a
// session of any length holds the same memory; the oldest rows are dropped and counted.
#include <QAbstractTableModel>
#include <QFont>
#include <cstdint>
#include <deque>
#include <vector>

#include "serial/LineEvent.h"

namespace trevalo {

class MonitorModel : public QAbstractTableModel {
 public:
  static constexpr std::size_t kCapacity = 20000;
  enum Column { kTime, kPort, kDirection, kHex, kText, kReading, kColumnCount };

  explicit MonitorModel(std::size_t capacity = kCapacity, QObject* parent = nullptr);

  // Appends at the bottom, dropping the oldest rows beyond the capacity; a batch goes in with
  // one insertion.
  void Append(const LineEvent& event) { Append(LineEvent(event)); }
  void Append(LineEvent&& event);
  void Append(std::vector<LineEvent> batch);
  // Empties the rows and the drop count.
  void Clear();
  // Counts events dropped before they reached the table (held back too long by a pause).
  void CountDropped(std::uint64_t count) { dropped_ += count; }

  std::size_t Capacity() const { return capacity_; }
  // Rows dropped since the last Clear.
  std::uint64_t Dropped() const { return dropped_; }
  const LineEvent& EventAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }

  // One row as a line of text, the columns separated by tabs (copy and save).
  QString RowText(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  QString CellText(const LineEvent& event, int column) const;
  void DropOldest(std::size_t count);

  std::size_t capacity_;
  std::deque<LineEvent> rows_;
  std::uint64_t dropped_ = 0;
  QFont hexFont_;  // looked up once: data() runs for every visible cell at each repaint
};

// The arrow of a direction: → sent, ← received, ✕ discarded, ! an event.
QString DirectionSymbol(LineDirection direction);

}  // namespace trevalo
