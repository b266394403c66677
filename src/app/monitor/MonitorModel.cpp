#include "app/monitor/MonitorModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <algorithm>

#include "serial/LineText.h"

namespace trevalo {

QString DirectionSymbol(LineDirection direction) {
  switch (direction) {
    case LineDirection::kSent:
      return QString::fromUtf8("→");
    case LineDirection::kReceived:
      return QString::fromUtf8("←");
    case LineDirection::kDiscarded:
      return QString::fromUtf8("✕");
    case LineDirection::kEvent:
      break;
  }
  return QStringLiteral("!");
}

MonitorModel::MonitorModel(std::size_t capacity, QObject* parent)
    : QAbstractTableModel(parent),
      capacity_(std::max<std::size_t>(capacity, 1)),
      hexFont_(QFontDatabase::systemFont(QFontDatabase::FixedFont)) {}

void MonitorModel::DropOldest(std::size_t count) {
  if (count == 0) return;
  beginRemoveRows(QModelIndex(), 0, static_cast<int>(count) - 1);
  rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(count));
  endRemoveRows();
  dropped_ += count;
}

void MonitorModel::Append(LineEvent&& event) {
  if (rows_.size() == capacity_) DropOldest(1);
  const int row = static_cast<int>(rows_.size());
  beginInsertRows(QModelIndex(), row, row);
  rows_.push_back(std::move(event));
  endInsertRows();
}

void MonitorModel::Append(std::vector<LineEvent> batch) {
  if (batch.empty()) return;
  std::size_t skip = 0;
  if (batch.size() > capacity_) {
    // Rows that would come and go within this batch are dropped straight away.
    skip = batch.size() - capacity_;
    dropped_ += skip;
  }
  const std::size_t adding = batch.size() - skip;
  if (rows_.size() + adding > capacity_) DropOldest(rows_.size() + adding - capacity_);
  const int first = static_cast<int>(rows_.size());
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(adding) - 1);
  for (std::size_t i = skip; i < batch.size(); ++i) rows_.push_back(std::move(batch[i]));
  endInsertRows();
}

void MonitorModel::Clear() {
  beginResetModel();
  rows_.clear();
  dropped_ = 0;
  endResetModel();
}

int MonitorModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int MonitorModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QString MonitorModel::CellText(const LineEvent& event, int column) const {
  const bool isEvent = event.direction == LineDirection::kEvent;
  switch (column) {
    case kTime:
      return QString::fromStdString(FormatEventTime(event.time));
    case kPort:
      return QStringLiteral("COM%1").arg(event.port);
    case kDirection:
      return DirectionSymbol(event.direction);
    case kHex:
      return isEvent ? QString() : QString::fromStdString(HexBytes(event.bytes));
    case kText:
      return QString::fromStdString(isEvent ? event.text : LineBytesText(event.bytes));
    case kReading:
      return QString::fromStdString(event.reading);
    default:
      return {};
  }
}

QVariant MonitorModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= rows_.size())
    return {};
  const LineEvent& event = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return CellText(event, index.column());
    case Qt::FontRole:
      if (index.column() == kHex) return hexFont_;
      return {};
    case Qt::ForegroundRole:
      switch (event.direction) {
        case LineDirection::kSent:
          return QBrush(QColor(0x1f, 0x4e, 0x9c));
        case LineDirection::kDiscarded:
          return QBrush(QColor(0x80, 0x80, 0x80));
        case LineDirection::kEvent:
          return QBrush(QColor(0xa0, 0x30, 0x00));
        default:
          return {};
      }
    default:
      return {};
  }
}

QVariant MonitorModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kHeaders[kColumnCount] = {"Время", "Порт",  "",
                                                     "Байты", "Текст", "Значение"};
  if (section < 0 || section >= kColumnCount) return {};
  return QString::fromUtf8(kHeaders[section]);
}

QString MonitorModel::RowText(int row) const {
  const LineEvent& event = EventAt(row);
  QStringList cells;
  for (int column = 0; column < kColumnCount; ++column) cells << CellText(event, column);
  while (!cells.isEmpty() && cells.back().isEmpty()) cells.removeLast();
  return cells.join(QLatin1Char('\t'));
}

}  // namespace trevalo
