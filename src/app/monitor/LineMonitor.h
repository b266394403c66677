#pragma once
// The traffic monitor's place in the program: the button "Монитор обмена…" on the "COM порт"
// page and F12 anywhere in the main window open it; the trace file (FormLogic's) runs from
// start-up on.
#include <QObject>

class QWidget;

namespace trevalo {

class MonitorWindow;
class TraceControl;

class LineMonitor : public QObject {
 public:
  // form: the window that gets F12 and owns all; trace: the program's trace file.
  LineMonitor(QWidget& form, TraceControl& trace);
  ~LineMonitor() override;

  // Opens the monitor (made at its first opening) and brings it to the front.
  void Show();
  // The monitor window, or null before its first opening.
  MonitorWindow* Window() const { return window_; }
  TraceControl& Trace() const { return trace_; }

 private:
  QWidget& form_;
  TraceControl& trace_;
  MonitorWindow* window_ = nullptr;
};

}  // namespace trevalo
