#include "app/monitor/MonitorModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontDatabase>

namespace trevalo {

MonitorModel::MonitorModel(std::size_t capacity, QObject* parent)
    : QAbstractTableModel(parent),
      rows_(capacity),
      hexFont_(QFontDatabase::systemFont(QFontDatabase::FixedFont)) {}

void MonitorModel::DropOldest(std::size_t count) {
  if (count == 0) return;
  beginRemoveRows(QModelIndex(), 0, static_cast<int>(count) - 1);
  rows_.DropOldest(count);
  endRemoveRows();
}

void MonitorModel::Append(LineEvent&& event) {
  if (rows_.Full()) DropOldest(1);
  const int row = static_cast<int>(rows_.Size());
  beginInsertRows(QModelIndex(), row, row);
  rows_.Append(std::move(event));
  endInsertRows();
}

void MonitorModel::Append(std::vector<LineEvent> batch) {
  if (batch.empty()) return;
  MonitorBuffer::BatchPlan plan = rows_.PlanFor(batch.size());
  DropOldest(plan.dropOldest);
  plan.dropOldest = 0;
  const int first = static_cast<int>(rows_.Size());
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(plan.adding) - 1);
  rows_.Append(std::move(batch), plan);
  endInsertRows();
}

void MonitorModel::Clear() {
  beginResetModel();
  rows_.Clear();
  endResetModel();
}

int MonitorModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.Size());
}

int MonitorModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant MonitorModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= rows_.Size())
    return {};
  const LineEvent& event = rows_.At(static_cast<std::size_t>(index.row()));
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return QString::fromStdString(MonitorCellText(event, index.column()));
    case Qt::FontRole:
      if (index.column() == kHex) return hexFont_;
      return {};
    case Qt::ForegroundRole:
      switch (event.direction) {
        case LineDirection::kSent:
          return QBrush(QColor(0x1f, 0x4e, 0x9c));
        case LineDirection::kDiscarded:
        case LineDirection::kDropped:
          return QBrush(QColor(0x80, 0x80, 0x80));
        case LineDirection::kRecord:
          return QBrush(QColor(0x1a, 0x6b, 0x2a));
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
  if (section < 0 || section >= kColumnCount) return {};
  return QString::fromUtf8(MonitorColumnCaption(section));
}

QString MonitorModel::RowText(int row) const {
  return QString::fromStdString(MonitorRowText(EventAt(row)));
}

}  // namespace trevalo
