#pragma once
// USB adapters hold received bytes for their latency timer (16 ms on FTDI chips) and pass them
// on in bursts, which puts silences inside a record that the digit records are framed by; the
// low-latency mode passes each byte on as it comes. A device with no serial info at all (a
// pseudo-terminal) has no such mode, and the port works as before. A driver that has the
// serial info but refuses the change is said on standard error, once per process and device.
#include <cstdio>
#include <string>

namespace trevalo {

// The ioctl() the requests go through; tests put a driver of their own in its place.
using SerialIoctl = int (*)(int fd, unsigned long request, void* arg);

enum class LowLatencyOutcome {
  kNoSerialInfo,  // no serial info to ask: nothing to switch
  kUnchanged,     // the mode was already as asked
  kSwitched,
  kRefused,  // the driver has the serial info but refused the change
};

struct LowLatencyResult {
  LowLatencyOutcome outcome = LowLatencyOutcome::kNoSerialInfo;
  int error = 0;  // errno of a refusal
};

LowLatencyResult SwitchLowLatency(int fd, bool on, SerialIoctl call);

// Asks for the low-latency mode on the device just opened as `device`; a refusal is said on
// `out` the first time this process sees it for that device. True when the mode was switched.
bool RequestLowLatency(int fd, const std::string& device, SerialIoctl call, std::FILE* out);

// The system's own ioctl().
int SystemSerialIoctl(int fd, unsigned long request, void* arg);

}  // namespace trevalo
