#include "app/SignalClose.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace trevalo {

#ifndef _WIN32
namespace {
int signalPipe[2] = {-1, -1};

void OnSignal(int) {
  // Only async-signal-safe work here: one byte into the pipe wakes the event loop.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}
}  // namespace

bool InstallCloseOnSignal(std::function<void()> onSignal) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
    return false;
  }
  auto* notifier =
      new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                   [callback = std::move(onSignal)] {
                     char bytes[16];
                     while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
                     }
                     callback();
                   });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}
#else
bool InstallCloseOnSignal(std::function<void()>) {
  return false;
}
#endif

}  // namespace trevalo
