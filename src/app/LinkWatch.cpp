#include "app/LinkWatch.h"

#include <QWidget>

#include "app/LinkStatusLine.h"
#include "serial/LinkState.h"

namespace trevalo {

LinkWatch::LinkWatch(QWidget& window, LinkStatusLine& line, std::function<void()> retry)
    : QObject(&window), window_(window), line_(&line), retry_(std::move(retry)) {
  retryTimer_.setInterval(kRetryMs);
  connect(&retryTimer_, &QTimer::timeout, this, [this] {
    if (retry_) retry_();
  });
  SetLinkStatusObserver([this] { OnStatus(); });
  OnStatus();
}

LinkWatch::~LinkWatch() {
  SetLinkStatusObserver(nullptr);
}

void LinkWatch::Stop() {
  stopped_ = true;
  retryTimer_.stop();
}

void LinkWatch::OnStatus() {
  const LinkStatus& status = CurrentLinkStatus();
  if (!line_.isNull()) line_->ShowStatus(status);
  window_.setWindowTitle(WindowTitleFor(status));
  // Each failed open starts the second again, so that a retry never follows an open at once;
  // no open has been tried before the first one (serialNum 0).
  if (status.condition == LinkCondition::kLost && status.serialNum > 0 && !stopped_) {
    retryTimer_.start();
  } else {
    retryTimer_.stop();
  }
}

}  // namespace trevalo
