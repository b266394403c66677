#pragma once
// Form1 in Qt: the widgets of the control table under their window names, and the services
// FormLogic asks of a toolkit. What the program does is FormLogic's; this is only its view.
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "form/FormLogic.h"
#include "form/FormView.h"

class QCloseEvent;
class QLineEdit;
class QTimer;

namespace trevalo {

class LinkStatusLine;
class MonitorWindow;

// Sets the text of an edit field from the program: never cut by the field's typing limit.
void SetProgramText(QLineEdit* edit, const QString& text);

// Opens the results file with the desktop's associated program; tests record the path.
// Returns the opener it replaced.
using FileOpener = std::function<void(const QString& absolutePath)>;
FileOpener SetFileOpener(FileOpener opener);

class TForm1 : public QWidget, public FormView {
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  FormLogic& Logic() { return *logic_; }
  // Start-up as the program runs it (FormLogic::StartUp).
  void StartUp() { logic_->StartUp(); }
  // FormDestroy has run (the window was closed).
  bool Destroyed() const { return logic_->Destroyed(); }
  // Called once FormDestroy has run; the program ends its event loop here.
  void SetOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }

  // The widget of a control of the table (Timer1 has none), as the kind the table gives it:
  // QPushButton, QLineEdit, QComboBox, QCheckBox, QRadioButton, QLabel, QPlainTextEdit,
  // QTabWidget, QGroupBox, QFrame, LinkStatusLine.
  QWidget* Widget(Control control) const { return widgets_[static_cast<std::size_t>(control)]; }
  template <typename W>
  W* Get(Control control) const {
    return static_cast<W*>(Widget(control));
  }

  // FormView.
  void SetText(Control control, const std::string& text) override;
  std::string Text(Control control) const override;
  void SetEnabled(Control control, bool enabled) override;
  void SetVisible(Control control, bool visible) override;
  void MoveControl(Control control, int left, int top) override;
  void SetToolTip(Control control, const std::string& text) override;
  void SetStale(Control control, bool stale) override;
  void SetChecked(Control control, bool checked) override;
  bool Checked(Control control) const override;
  void SetSelected(Control control, int position) override;
  int Selected(Control control) const override;
  void SetMemo(const std::string& text) override;
  void SetLinkState(const std::string& first, const std::string& rest,
                    const std::string& tip) override;
  void SetTitle(const std::string& title) override;
  void ShowWindow() override;
  WindowPlace Place() const override;
  void MoveWindow(int left, int top) override;
  std::vector<ScreenArea> Screens() const override;
  void Finished() override;
  void ShowMessageBox(const std::string& caption, const std::string& text,
                      const std::string& detail) override;
  std::string AskSaveFile(const std::string& folder, const std::string& name,
                          const std::string& filter, const std::string& defaultExt) override;
  void OpenFile(const std::string& path) override;
  std::string PickDevice(int serialNum) override;
  void ShowMonitor() override;
  void SetTimer(FormTimer timer, bool running) override;
  bool TimerRunning(FormTimer timer) const override;
  void Delay(std::uint32_t ms) override;
  void Post(std::function<void()> call) override;
  void WatchDevices(int handle) override;
  void CloseMessageBox() override;
  void CloseBoxes() override;
  void HoldSessionEnd(const std::string& reason) override;

  // The window's timers: Timer1, the reconnect's second and Tiger 15's readings pacer.
  QTimer* Timer(FormTimer timer) const { return timers_[static_cast<std::size_t>(timer)]; }
  // The traffic monitor, or null before its first opening.
  MonitorWindow* Monitor() const { return monitor_.get(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void ConnectControls();
  std::optional<Control> ControlOf(const QWidget* widget) const;
  // The control that has the keyboard, if it is one of the table's.
  std::optional<Control> FocusedControl() const;

  std::array<QWidget*, kControlCount> widgets_{};
  std::array<QTimer*, 3> timers_{};
  std::unique_ptr<FormLogic> logic_;
  std::unique_ptr<MonitorWindow> monitor_;
  std::function<void()> onClosed_;
  // The program sets a control: the control's signals report nothing to FormLogic.
  bool programSetting_ = false;
};

// The one instance while it exists.
extern TForm1* Form1;

}  // namespace trevalo
