#include "app/monitor/LineMonitor.h"

#include <QShortcut>
#include <QWidget>

#include "app/monitor/MonitorWindow.h"
#include "form/TraceControl.h"

namespace trevalo {

LineMonitor::LineMonitor(QWidget& form, TraceControl& trace)
    : QObject(&form), form_(form), trace_(trace) {
  auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), &form);
  f12->setContext(Qt::WindowShortcut);
  connect(f12, &QShortcut::activated, this, [this] { Show(); });
}

LineMonitor::~LineMonitor() {
  delete window_;
}

void LineMonitor::Show() {
  if (!window_) {
    // A window of its own (not a child of the form), so that it can sit beside or behind it;
    // the monitor goes with the form.
    window_ = new MonitorWindow(&trace_);
    window_->setFont(form_.font());
    window_->move(form_.frameGeometry().topRight() + QPoint(8, 0));
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

}  // namespace trevalo
