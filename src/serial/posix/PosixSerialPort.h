#pragma once
// The Linux backend: a terminal device in raw mode, taken for this process alone, with the
// Windows time-out rules kept by poll() on the monotonic clock.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "serial/SerialPort.h"
#include "serial/posix/LineErrorMarks.h"
#include "serial/posix/LockFile.h"

namespace trevalo {

class PosixSerialPort : public SerialPort {
 public:
  PosixSerialPort() = default;
  ~PosixSerialPort() override;
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  // Maps "//./COM<n>" to its device (DeviceMapping) and opens that.
  bool Open(const std::string& devicePath) override;
  // Opens a device by its own path: it must exist, be a terminal and not be held elsewhere.
  bool OpenDevice(const std::string& path);
  bool IsOpen() const override { return fd_ >= 0; }
  void Close() override;
  bool SetCommState(const LineConfig& config) override;
  bool SetCommTimeouts(const PortTimeouts& timeouts) override;
  bool Purge(bool receive, bool transmit) override;
  bool SetupComm(std::uint32_t inQueue, std::uint32_t outQueue) override;
  bool ClearCommError(std::uint32_t& errors, std::uint32_t& inQueue) override;
  bool Read(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got) override;
  bool Write(const std::uint8_t* src, std::uint32_t n, std::uint32_t& written) override;
  std::string TakeWaiting() override;
  bool ReadArrived(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got, std::uint32_t waitMs,
                   std::uint32_t& errors) override;

 private:
  enum class Intake { kBytes, kNone, kFailed };
  // One non-blocking read from the device, decoded into queue_; a failure's cause goes to
  // intakeError_.
  Intake TakeIn();
  // Everything the device holds now, into queue_; false when the device failed.
  bool Drain();
  void RefreshAttributes();
  std::optional<LineCounters> ReadCounters() const;
  // Record the cause of a failing call and return false.
  bool FailErrno(int error, PortCall call);
  bool FailHangUp(const char* what);
  bool FailNotOpen();
  bool FailPollEvents(short revents);

  int fd_ = -1;
  DeviceLockFile lock_;
  // The low-latency mode was switched on at open and is switched off again at close.
  bool lowLatencySet_ = false;
  std::string path_;
  PortTimeouts timeouts_;
  bool marked_ = false;
  bool parityEnabled_ = false;
  LineErrorMarks marks_;
  // Received bytes already taken from the device and decoded, not yet read.
  std::deque<std::uint8_t> queue_;
  std::optional<LineCounters> counters_;
  mutable bool noCounters_ = false;
  PortError intakeError_;
};

}  // namespace trevalo
