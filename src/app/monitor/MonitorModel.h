#pragma once
// The traffic monitor's rows as a Qt table: MonitorLogic's rows, with their colours and the
// fixed-width font of the byte column. The model counts the rows it has announced, so that
// MonitorLogic can change its rows first and tell the table after.
#include <QAbstractTableModel>
#include <QFont>
#include <cstddef>

namespace trevalo {

class MonitorLogic;

class MonitorModel : public QAbstractTableModel {
 public:
  explicit MonitorModel(QObject* parent = nullptr);

  void SetLogic(const MonitorLogic* logic) { logic_ = logic; }
  // The logic dropped its oldest dropped rows and added added rows at the bottom.
  void RowsChanged(std::size_t dropped, std::size_t added);
  // The logic emptied its rows.
  void RowsCleared();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  const MonitorLogic* logic_ = nullptr;
  int rows_ = 0;
  QFont hexFont_;  // looked up once: data() runs for every visible cell at each repaint
};

}  // namespace trevalo
