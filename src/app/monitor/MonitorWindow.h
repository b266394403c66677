#pragma once
// "Монитор обмена" in Qt: the window of MonitorLogic (src/form), a table of its rows and the
// controls of MonitorView. It draws and reports; the monitor's behaviour is MonitorLogic's.
#include <QWidget>
#include <array>
#include <memory>

#include "app/monitor/MonitorModel.h"
#include "form/MonitorLogic.h"
#include "form/MonitorView.h"

class QTableView;
class QTimer;

namespace trevalo {

class TraceControl;

class MonitorWindow : public QWidget, public MonitorView {
 public:
  // trace: the program's trace file, switched from this window.
  explicit MonitorWindow(TraceControl& trace, std::size_t capacity = MonitorBuffer::kCapacity);
  ~MonitorWindow() override;
  MonitorWindow(const MonitorWindow&) = delete;
  MonitorWindow& operator=(const MonitorWindow&) = delete;

  // Opens the monitor (placed beside form the first time) and brings it to the front.
  void Open(const QWidget& form);

  MonitorLogic& Logic() { return *logic_; }
  MonitorModel& Model() { return model_; }
  QTableView* Table() const { return table_; }
  // The widget of a control (the list: the table).
  QWidget* Widget(MonitorControl control) const {
    return widgets_[static_cast<std::size_t>(control)];
  }

  // MonitorView.
  void SetText(MonitorControl control, const std::string& text) override;
  std::string Text(MonitorControl control) const override;
  void SetChecked(MonitorControl control, bool checked) override;
  bool Checked(MonitorControl control) const override;
  bool HasFocus(MonitorControl control) const override;
  void RowsChanged(std::size_t dropped, std::size_t added) override;
  void RowsCleared() override;
  bool LastRowInView() const override;
  void ShowLastRow() override;
  std::vector<std::size_t> SelectedRows() const override;
  void SetClipboard(const std::string& text) override;
  std::string AskSavePath(const SaveDialogRequest& request) override;
  void StartRefreshTimer(std::uint32_t ms) override;
  void Hide() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The table's own copy key copies one cell: the logic's copy goes first.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PlaceBesideForm(const QWidget& form);
  // The key as MonitorLogic knows it (Key::kOther for the rest).
  static KeyPress Pressed(const QKeyEvent& event);

  MonitorModel model_;
  QTableView* table_ = nullptr;
  QTimer* refreshTimer_ = nullptr;
  std::array<QWidget*, kMonitorControlCount> widgets_{};
  bool placed_ = false;
  bool programSetting_ = false;
  std::unique_ptr<MonitorLogic> logic_;
};

}  // namespace trevalo
