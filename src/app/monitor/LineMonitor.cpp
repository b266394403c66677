#include "app/monitor/LineMonitor.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QWidget>
#include <algorithm>

#include "app/monitor/MonitorWindow.h"
#include "form/TraceControl.h"

namespace trevalo {
namespace {

// Beside the form where the whole monitor fits on the form's screen, to the right or else to
// the left; otherwise as far right as it stays on the screen. A screen smaller than the
// monitor gets a monitor of its size.
QRect PlaceBeside(const QWidget& form, QSize size) {
  const QRect beside = form.frameGeometry();
  const QScreen* screen =
      form.screen() != nullptr ? form.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return {beside.topRight() + QPoint(8, 0), size};
  const QRect area = screen->availableGeometry();
  size = size.boundedTo(area.size());
  const int top = std::clamp(beside.top(), area.top(), area.bottom() + 1 - size.height());
  const QRect right(QPoint(beside.right() + 1 + 8, top), size);
  if (area.contains(right)) return right;
  const QRect left(QPoint(beside.left() - 8 - size.width(), top), size);
  if (area.contains(left)) return left;
  return {QPoint(area.right() + 1 - size.width(), top), size};
}

}  // namespace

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
    const QRect place = PlaceBeside(form_, window_->size());
    window_->resize(place.size());
    window_->move(place.topLeft());
    window_->show();
    // The frame is known once shown: it too stays on the screen.
    const QRect frame = window_->frameGeometry();
    const QScreen* screen = form_.screen();
    if (screen != nullptr && !screen->availableGeometry().contains(frame)) {
      const QRect area = screen->availableGeometry();
      const QSize border = frame.size() - window_->size();
      window_->resize(window_->size().boundedTo(area.size() - border));
      const QSize outer = window_->size() + border;
      window_->move(std::clamp(frame.left(), area.left(), area.right() + 1 - outer.width()),
                    std::clamp(frame.top(), area.top(), area.bottom() + 1 - outer.height()));
    }
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

}  // namespace trevalo
