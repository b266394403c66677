#include "app/monitor/LineMonitor.h"

#include <QPushButton>
#include <QShortcut>

#include "app/monitor/MonitorWindow.h"
#include "app/monitor/TraceControl.h"
#include "protocols/FrameReading.h"
#include "serial/LineTap.h"

namespace trevalo {

LineMonitor::LineMonitor(QWidget& form, QWidget& portPage)
    : QObject(&form), form_(form), trace_(new TraceControl(this)) {
  SetFrameReader(ReadFrameOfModelInForce);

  button = new QPushButton(QString::fromUtf8("Монитор обмена…"), &portPage);
  button->setAutoDefault(false);
  button->setGeometry(160, kButtonTop, 145, 25);
  connect(button, &QPushButton::clicked, this, [this] { Show(); });

  auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), &form);
  f12->setContext(Qt::WindowShortcut);
  connect(f12, &QShortcut::activated, this, [this] { Show(); });

  trace_->Load();
}

LineMonitor::~LineMonitor() {
  delete window_;
  SetFrameReader({});
}

void LineMonitor::Show() {
  if (!window_) {
    // A window of its own (not a child of the form), so that it can sit beside or behind it;
    // the monitor goes with the form.
    window_ = new MonitorWindow(trace_);
    window_->setFont(form_.font());
    window_->move(form_.frameGeometry().topRight() + QPoint(8, 0));
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

}  // namespace trevalo
