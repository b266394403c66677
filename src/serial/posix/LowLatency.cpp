/*
 * Switches a tty driver's low-latency flag through a swappable ioctl function. SwitchLowLatency
 * reads the serial info, writes it back only when the flag differs from what is asked, and reports
 * what happened. RequestLowLatency asks for the mode on and prints a refusal once per device name
 * for the whole process.
 */
#include "serial/posix/LowLatency.h"

#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#ifdef __linux__
#include <linux/serial.h>
#endif

namespace trevalo {

int SystemSerialIoctl(int fd, unsigned long request, void* arg) {
  return ::ioctl(fd, request, arg);
}

LowLatencyResult SwitchLowLatency(int fd, bool on, SerialIoctl call) {
#if defined(__linux__) && defined(TIOCGSERIAL) && defined(ASYNC_LOW_LATENCY)
  serial_struct info{};
  if (call(fd, TIOCGSERIAL, &info) != 0) return {LowLatencyOutcome::kNoSerialInfo, 0};
  // The flag is flipped only after this check finds it unlike `on`, so the XOR below always lands
  // on the wanted state.
  if (((info.flags & ASYNC_LOW_LATENCY) != 0) == on) return {LowLatencyOutcome::kUnchanged, 0};
  info.flags ^= ASYNC_LOW_LATENCY;
  if (call(fd, TIOCSSERIAL, &info) != 0) return {LowLatencyOutcome::kRefused, errno};
  return {LowLatencyOutcome::kSwitched, 0};
#else
  (void)fd;
  (void)on;
  (void)call;
  // Without the serial info interface the default result (kNoSerialInfo, error 0) comes back, so
  // RequestLowLatency prints nothing and returns false.
  return {};
#endif
}

bool RequestLowLatency(int fd, const std::string& device, SerialIoctl call, std::FILE* out) {
  const LowLatencyResult result = SwitchLowLatency(fd, true, call);
  if (result.outcome == LowLatencyOutcome::kRefused) {
    // A port reopened every few seconds (the reconnect) would repeat it without end.
    static std::mutex guard;
    static std::set<std::string> told;
    const std::lock_guard<std::mutex> lock(guard);
    // insert().second is true only for a name not yet in the set, so later refusals for that
    // device print nothing.
    if (told.insert(device).second) {
      std::fprintf(out,
                   "Trevalo1401: the driver of %s refused the low-latency mode (%s); its bytes "
                   "may come in bursts\n",
                   device.c_str(), std::strerror(result.error));
      std::fflush(out);
    }
  }
  return result.outcome == LowLatencyOutcome::kSwitched;
}

}  // namespace trevalo
