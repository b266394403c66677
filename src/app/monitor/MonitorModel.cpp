#include "app/monitor/MonitorModel.h"

#include <QBrush>
#include <QColor>
#include <QFontDatabase>

#include "form/MonitorLogic.h"

namespace trevalo {

MonitorModel::MonitorModel(QObject* parent)
    : QAbstractTableModel(parent), hexFont_(QFontDatabase::systemFont(QFontDatabase::FixedFont)) {}

void MonitorModel::RowsChanged(std::size_t dropped, std::size_t added) {
  // The rows that stay are the logic's first ones once the oldest are gone, the new ones below.
  if (dropped > 0) {
    beginRemoveRows(QModelIndex(), 0, static_cast<int>(dropped) - 1);
    rows_ -= static_cast<int>(dropped);
    endRemoveRows();
  }
  if (added > 0) {
    beginInsertRows(QModelIndex(), rows_, rows_ + static_cast<int>(added) - 1);
    rows_ += static_cast<int>(added);
    endInsertRows();
  }
}

void MonitorModel::RowsCleared() {
  beginResetModel();
  rows_ = 0;
  endResetModel();
}

int MonitorModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int MonitorModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : MonitorBuffer::kColumnCount;
}

QVariant MonitorModel::data(const QModelIndex& index, int role) const {
  if (logic_ == nullptr || !index.isValid() || index.row() < 0 || index.row() >= rows_) return {};
  const auto row = static_cast<std::size_t>(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return QString::fromStdString(logic_->CellText(row, index.column()));
    case Qt::FontRole:
      if (index.column() == MonitorBuffer::kHex) return hexFont_;
      return {};
    case Qt::ForegroundRole: {
      const RowColour colour = logic_->Colour(row);
      if (colour.standard) return {};
      return QBrush(QColor(colour.red, colour.green, colour.blue));
    }
    default:
      return {};
  }
}

QVariant MonitorModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section < 0 || section >= MonitorBuffer::kColumnCount) return {};
  return QString::fromUtf8(MonitorColumnCaption(section));
}

}  // namespace trevalo
