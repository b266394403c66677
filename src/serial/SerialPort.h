#pragma once
// The platform seam under the port link: one open COM port, with the operations and values of
// the Windows communications calls. Backends: POSIX (termios), Win32, and a scripted fake.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "serial/PortError.h"

namespace trevalo {

// Line-error bits of ClearCommError.
inline constexpr std::uint32_t CE_RXOVER = 0x0001;
inline constexpr std::uint32_t CE_OVERRUN = 0x0002;
inline constexpr std::uint32_t CE_RXPARITY = 0x0004;
inline constexpr std::uint32_t CE_FRAME = 0x0008;
inline constexpr std::uint32_t CE_BREAK = 0x0010;
inline constexpr std::uint32_t CE_IOE = 0x0400;

// The line fields of the device control block, with its codes.
struct LineConfig {
  std::uint32_t baudRate = 0;
  std::uint8_t byteSize = 0;
  std::uint8_t parity = 0;    // 0 none, 1 odd, 2 even
  std::uint8_t stopBits = 0;  // 0 one, 2 two
  bool operator==(const LineConfig&) const = default;
};

// COMMTIMEOUTS, in milliseconds.
struct PortTimeouts {
  std::uint32_t ReadIntervalTimeout = 0;
  std::uint32_t ReadTotalTimeoutMultiplier = 0;
  std::uint32_t ReadTotalTimeoutConstant = 0;
  std::uint32_t WriteTotalTimeoutMultiplier = 0;
  std::uint32_t WriteTotalTimeoutConstant = 0;
  bool operator==(const PortTimeouts&) const = default;
};

inline std::uint64_t SteadyClockMicros() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // devicePath is the Windows form "//./COM<n>"; a backend maps it to its own device.
  // False is the invalid handle.
  virtual bool Open(const std::string& devicePath) = 0;
  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;
  virtual bool SetCommState(const LineConfig& config) = 0;
  virtual bool SetCommTimeouts(const PortTimeouts& timeouts) = 0;
  virtual bool Purge(bool receive, bool transmit) = 0;
  virtual bool SetupComm(std::uint32_t inQueue, std::uint32_t outQueue) = 0;
  // Returns the error mask since the last call (and clears it) and the bytes waiting.
  virtual bool ClearCommError(std::uint32_t& errors, std::uint32_t& inQueue) = 0;
  // Synchronous read bounded by the time-outs: ends with n bytes, on the interval time-out or
  // on the total time-out. A time-out is no failure: got says how many arrived.
  virtual bool Read(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got) = 0;
  virtual bool Write(const std::uint8_t* src, std::uint32_t n, std::uint32_t& written) = 0;
  // Waits up to waitMs for input to be there (no wait when some is), then takes what has
  // arrived, up to n, without waiting for more, and the line-error mask since the last query,
  // once. An empty result after a wait means nothing had come when the wait was over: the last
  // look at the input came no earlier than waitMs after the call began. The default is built on
  // ClearCommError and Read; a backend that can wait on its device does better.
  virtual bool ReadArrived(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got,
                           std::uint32_t waitMs, std::uint32_t& errors);
  // Takes the received bytes waiting now, without waiting for more and without touching the
  // line-error state. A receive purge takes them first: the tap sees what is discarded, and the
  // link learns whether anything had come at all, so every backend must give them.
  virtual std::string TakeWaiting() = 0;
  // The monotonic clock the port's reads wait on, in microseconds; the fake runs its own.
  virtual std::uint64_t ClockMicros() const { return SteadyClockMicros(); }

  // The cause of the last call that failed; kind kNone until one fails. A successful open
  // clears it.
  const PortError& LastError() const { return lastError_; }

 protected:
  // Records the cause and returns false, the failing call's result.
  bool Fail(PortError cause) {
    lastError_ = std::move(cause);
    return false;
  }
  void ClearError() { lastError_ = {}; }

 private:
  PortError lastError_;
};

using SerialPortFactory = std::function<std::unique_ptr<SerialPort>()>;

// The backend of this platform.
std::unique_ptr<SerialPort> CreatePlatformSerialPort();
// The platform's backend on one device path given as it stands (e.g. "/dev/ttyUSB0"), whatever
// COM path its Open is called with: for callers that name the device themselves.
std::unique_ptr<SerialPort> CreateDeviceSerialPort(const std::string& device);

// Tests replace the backend; an empty factory restores the platform's. Returns the factory it
// replaced.
SerialPortFactory SetSerialPortFactory(SerialPortFactory factory);
std::unique_ptr<SerialPort> CreateSerialPort();

}  // namespace trevalo
