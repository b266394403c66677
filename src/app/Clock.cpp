#include "app/Clock.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

namespace trevalo {

void DelayMs(std::uint32_t ms) {
  const std::uint32_t start = TickCount();
  std::uint32_t now = TickCount();
  // Unsigned differences stay right across the wrap of the tick count.
  while (now - start < ms) {
    const std::uint32_t remaining = ms - (now - start);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(static_cast<int>(std::min<std::uint32_t>(remaining, 0x7FFFFFFF)));
    if (loop.exec() < 0) {
      // The application is quitting and no event loop runs any more: wait without one rather
      // than spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(remaining));
    }
    now = TickCount();
  }
}

}  // namespace trevalo
