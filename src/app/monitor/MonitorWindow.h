#pragma once
// "Монитор обмена": a window beside the main one that shows every byte each way with its time
// and meaning. While it is shown it listens to the link's tap; closed, it costs nothing.
#include <QElapsedTimer>
#include <QWidget>
#include <vector>

#include "app/monitor/MonitorModel.h"
#include "serial/LineTap.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace trevalo {

class TraceControl;

class MonitorWindow : public QWidget, private LineSink {
 public:
  // trace: the program's trace file, switched from this window (may be null in tests).
  explicit MonitorWindow(TraceControl* trace, QWidget* parent = nullptr,
                         std::size_t capacity = MonitorModel::kCapacity);
  ~MonitorWindow() override;
  MonitorWindow(const MonitorWindow&) = delete;
  MonitorWindow& operator=(const MonitorWindow&) = delete;

  MonitorModel& Model() { return model_; }
  // Moves the events that came in since the last update into the table now. Normally a timer
  // does it: at once for an event after a quiet spell, else at most once per kRefreshMillis,
  // since the table repaints every visible row whenever rows come in.
  void FlushPending();
  bool Paused() const;
  // The selected rows as text, one line each, in order.
  QString SelectedText() const;
  // Writes every row as text (UTF-8) in place of the file in one step; false with the
  // system's reason when it cannot be written, the old file left as it was.
  bool SaveRows(const QString& path, QString& reason) const;
  // The save dialog's name with .txt added where it has no extension.
  static QString WithTextExtension(const QString& path);

  QPushButton* pauseButton = nullptr;
  QPushButton* clearButton = nullptr;
  QPushButton* copyButton = nullptr;
  QPushButton* saveButton = nullptr;
  QLabel* droppedLabel = nullptr;
  QTableView* table = nullptr;
  QCheckBox* traceCheck = nullptr;
  QLineEdit* tracePath = nullptr;
  QPushButton* traceChoose = nullptr;

  static constexpr int kRefreshMillis = 500;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnLineEvent(const LineEvent& event) override;
  void CopySelection();
  void SaveAs();
  void ShowDropped();
  void ShowTraceState();
  void ApplyTraceChoice();

  TraceControl* trace_;
  MonitorModel model_;
  std::vector<LineEvent> pending_;
  QTimer* flushTimer_ = nullptr;
  QElapsedTimer lastFlush_;  // since the table last took events in
  bool followTail_ = true;
};

}  // namespace trevalo
