#pragma once
// The traffic monitor's place in the program: the button "Монитор обмена…" on the "COM порт"
// page and F12 anywhere in the main window open it; the trace file runs from start-up on.
#include <QObject>

#include "app/LinkStatusLine.h"

class QPushButton;
class QWidget;

namespace trevalo {

class MonitorWindow;
class TraceControl;

class LineMonitor : public QObject {
 public:
  // portPage: the page that gets the button; form: the window that gets F12 and owns all.
  LineMonitor(QWidget& form, QWidget& portPage);
  ~LineMonitor() override;

  // Opens the monitor (made at its first opening) and brings it to the front.
  void Show();
  // The monitor window, or null before its first opening.
  MonitorWindow* Window() const { return window_; }
  TraceControl& Trace() const { return *trace_; }

  QPushButton* button = nullptr;

  // The button's place, below the line settings and the link-state line.
  static constexpr int kButtonTop = LinkStatusLine::kBottom + 8;

 private:
  QWidget& form_;
  TraceControl* trace_;
  MonitorWindow* window_ = nullptr;
};

}  // namespace trevalo
