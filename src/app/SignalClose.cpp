#include "app/SignalClose.h"

#include <QApplication>
#include <QSocketNotifier>

#include "app/MainWindow.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace trevalo {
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
  static std::function<void()> callback;
  callback = std::move(onSignal);
  // Installed once; a second call only changes what a signal does.
  if (signalPipe[0] >= 0) return true;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
    return false;
  }
  auto* notifier =
      new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char bytes[16];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    if (callback) callback();
  });
  // A hang-up that the parent set to be ignored (nohup) stays ignored: the program was asked to
  // outlive its terminal.
  struct sigaction inherited {};
  const bool hangUpIgnored =
      ::sigaction(SIGHUP, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return ::sigaction(SIGTERM, &action, nullptr) == 0 &&
         ::sigaction(SIGINT, &action, nullptr) == 0 &&
         (hangUpIgnored || ::sigaction(SIGHUP, &action, nullptr) == 0);
}

void CloseProgram(TForm1& form) {
  form.Logic().Close(CloseCause::kSignal);
  // Ends the waits still running and the main loop (nothing when it has not started yet). It
  // asks each window to close first, and a window below a box would refuse: hence the boxes
  // are all closed by the close above.
  QApplication::quit();
}

}  // namespace trevalo
