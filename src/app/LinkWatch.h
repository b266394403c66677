#pragma once
// Keeps the window in step with the link: the state line and the window title follow its
// status, and while the link is lost (or the last open failed) the open is tried again about
// once a second, quietly, by a timer.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "app/LinkStatusLine.h"

class QWidget;

namespace trevalo {

class LinkWatch : public QObject {
 public:
  static constexpr int kRetryMs = 1000;

  // retry runs the open again; it is the window's to decide whether it may run now.
  LinkWatch(QWidget& window, LinkStatusLine& line, std::function<void()> retry);
  ~LinkWatch() override;
  LinkWatch(const LinkWatch&) = delete;
  LinkWatch& operator=(const LinkWatch&) = delete;

  bool Retrying() const { return retryTimer_.isActive(); }
  // The window is closing: no more retries.
  void Stop();

 private:
  void OnStatus();
  QWidget& window_;
  QPointer<LinkStatusLine> line_;
  std::function<void()> retry_;
  QTimer retryTimer_;
  bool stopped_ = false;
};

}  // namespace trevalo
