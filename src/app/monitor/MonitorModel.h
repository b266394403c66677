#pragma once
// The traffic monitor's rows as a Qt table: the rows of a MonitorBuffer (src/form), with the
// colours and the fixed-width font of the byte column.
#include <QAbstractTableModel>
#include <QFont>
#include <cstdint>
#include <vector>

#include "form/MonitorBuffer.h"
#include "serial/LineEvent.h"

namespace trevalo {

class MonitorModel : public QAbstractTableModel {
 public:
  static constexpr std::size_t kCapacity = MonitorBuffer::kCapacity;
  enum Column {
    kTime = MonitorBuffer::kTime,
    kPort = MonitorBuffer::kPort,
    kDirection = MonitorBuffer::kDirection,
    kHex = MonitorBuffer::kHex,
    kText = MonitorBuffer::kText,
    kReading = MonitorBuffer::kReading,
    kColumnCount = MonitorBuffer::kColumnCount
  };

  explicit MonitorModel(std::size_t capacity = kCapacity, QObject* parent = nullptr);

  // Appends at the bottom, dropping the oldest rows beyond the capacity; a batch goes in with
  // one insertion.
  void Append(const LineEvent& event) { Append(LineEvent(event)); }
  void Append(LineEvent&& event);
  void Append(std::vector<LineEvent> batch);
  // Empties the rows and the drop count.
  void Clear();
  // Counts events dropped before they reached the table (held back too long by a pause).
  void CountDropped(std::uint64_t count) { rows_.CountDropped(count); }

  std::size_t Capacity() const { return rows_.Capacity(); }
  // Rows dropped since the last Clear.
  std::uint64_t Dropped() const { return rows_.Dropped(); }
  const LineEvent& EventAt(int row) const { return rows_.At(static_cast<std::size_t>(row)); }

  // One row as a line of text, the columns separated by tabs (copy and save).
  QString RowText(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  void DropOldest(std::size_t count);

  MonitorBuffer rows_;
  QFont hexFont_;  // looked up once: data() runs for every visible cell at each repaint
};

}  // namespace trevalo
