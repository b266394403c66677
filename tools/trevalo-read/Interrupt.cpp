#include "Interrupt.h"

#include <csignal>
#ifndef _WIN32
#include <signal.h>
#endif

namespace trevalo::cli {
namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) {
  interrupted = 1;
}

#ifndef _WIN32
// SA_RESTART: a port call under way goes on; the session looks at the flag between steps.
void Catch(int signal, bool keepIgnored) {
  struct sigaction action {};
  if (keepIgnored && ::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
    return;
  }
  action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}
#endif

}  // namespace

void InstallInterruptHandler() {
#ifdef _WIN32
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
#else
  Catch(SIGINT, true);
  Catch(SIGHUP, true);
  Catch(SIGTERM, false);
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

bool Interrupted() {
  return interrupted != 0;
}

}  // namespace trevalo::cli
