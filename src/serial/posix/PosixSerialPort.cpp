#include "serial/posix/PosixSerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#ifdef __linux__
#include <linux/serial.h>
#endif

#include "serial/ReadDeadline.h"
#include "serial/posix/DeviceMapping.h"
#include "serial/posix/LowLatency.h"
#include "serial/posix/SystemConsole.h"
#include "serial/posix/TermiosMapping.h"

namespace trevalo {
namespace {

using Clock = std::chrono::steady_clock;
using Nanos = std::chrono::nanoseconds;

constexpr std::size_t kChunk = 512;
constexpr const char* kEndOfFile = "end of file on the terminal";
// Bytes a line query may take from the device ahead of the reads.
constexpr std::size_t kQueueLimit = 64 * 1024;
// Longest wait one time-out record can ask for (about 11.5 days); keeps the clock arithmetic
// in range whatever the record holds.
constexpr std::uint64_t kLongestWaitMs = 1'000'000'000;

Clock::time_point After(Clock::time_point from, std::uint64_t ms) {
  return from + std::chrono::milliseconds(std::min(ms, kLongestWaitMs));
}

// A poll() time-out covering the rest of the wait, rounded up to whole milliseconds.
int PollMillis(Nanos remaining) {
  const std::int64_t ns = std::max<std::int64_t>(remaining.count(), 0);
  const std::int64_t ms = (ns + 999'999) / 1'000'000;
  return static_cast<int>(std::clamp<std::int64_t>(ms, 1, INT_MAX));
}

}  // namespace

std::unique_ptr<SerialPort> CreatePlatformSerialPort() {
  return std::make_unique<PosixSerialPort>();
}

PosixSerialPort::~PosixSerialPort() {
  Close();
}

bool PosixSerialPort::Open(const std::string& devicePath) {
  const std::string device = MapDevicePath(devicePath);
  if (device.empty()) {
    // No port number in the path: nothing to map it to.
    Close();
    path_ = devicePath;
    return FailErrno(ENOENT, PortCall::kOpen);
  }
  return OpenDevice(device);
}

bool PosixSerialPort::FailErrno(int error, PortCall call) {
  return Fail({KindOfErrno(error, call), std::strerror(error), path_, error});
}

bool PosixSerialPort::FailHangUp(const char* what) {
  return Fail({PortErrorKind::kHungUp, what, path_, 0});
}

bool PosixSerialPort::FailNotOpen() {
  return FailErrno(EBADF, PortCall::kIo);
}

bool PosixSerialPort::OpenDevice(const std::string& path) {
  Close();
  path_ = path;
  if (path.empty()) return FailErrno(ENOENT, PortCall::kOpen);
  // Not even opened: an open alone may change the modem lines of the terminal a login uses.
  if (IsActiveConsole(path)) {
    return Fail({PortErrorKind::kConsole, "listed in /sys/class/tty/console/active", path_, 0});
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return FailErrno(errno, PortCall::kOpen);
  // No sharing: the lock stops every other open of the device that takes it (root included),
  // TIOCEXCL stops the opens of other programs that do not lock, root's excepted.
  if (!::isatty(fd)) {
    ::close(fd);
    return FailErrno(ENOTTY, PortCall::kOpen);
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return FailErrno(error, PortCall::kOpen);
  }
  // Programs that use neither honour the lock files of serial terminals.
  if (lock_.Acquire(path) == DeviceLockFile::Result::kBusy) {
    ::close(fd);
    return Fail({PortErrorKind::kBusy,
                 "locked by a running process (" + LockFileNameFor(path) + ")", path_, 0});
  }
  ::ioctl(fd, TIOCEXCL);
  lowLatencySet_ = RequestLowLatency(fd, path, SystemSerialIoctl, stderr);
  // DTR and RTS are held off; a pseudo-terminal has no modem lines and says ENOTTY.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd, TIOCMBIC, &lines);
  fd_ = fd;

  // Raw from the start, at the speed the device has, so that even a line setting the device
  // refuses later leaves no echo or line editing in the way.
  termios current;
  if (::tcgetattr(fd_, &current) == 0) {
    if (auto raw = TermiosFor({9600, 8, 0, 0})) {
      ::cfsetispeed(&*raw, ::cfgetispeed(&current));
      ::cfsetospeed(&*raw, ::cfgetospeed(&current));
      ::tcsetattr(fd_, TCSANOW, &*raw);
    }
  }
  RefreshAttributes();
  counters_ = ReadCounters();
  ClearError();
  return true;
}

void PosixSerialPort::Close() {
  if (fd_ < 0) return;
  // The exclusive flag outlives this descriptor while another one is open on the device.
  ::ioctl(fd_, TIOCNXCL);
  if (lowLatencySet_) SwitchLowLatency(fd_, false, SystemSerialIoctl);
  lowLatencySet_ = false;
  // The lock file goes first: once the descriptor is closed, a pseudo-terminal's name may be
  // given to another pair at once, which our lock file must not claim.
  lock_.Release();
  ::close(fd_);
  fd_ = -1;
  queue_.clear();
  marks_.DropPartial();
  marks_.TakeMarks();
  counters_.reset();
  noCounters_ = false;
  marked_ = false;
  parityEnabled_ = false;
}

void PosixSerialPort::RefreshAttributes() {
  termios actual;
  if (::tcgetattr(fd_, &actual) != 0) return;
  marked_ = InputIsMarked(actual);
  parityEnabled_ = (actual.c_cflag & PARENB) != 0;
}

std::optional<LineCounters> PosixSerialPort::ReadCounters() const {
#if defined(__linux__) && defined(TIOCGICOUNT)
  // A device without the counters (a pseudo-terminal) never gets them: asked once per open.
  if (noCounters_) return std::nullopt;
  serial_icounter_struct icount{};
  if (::ioctl(fd_, TIOCGICOUNT, &icount) != 0) {
    noCounters_ = errno == ENOTTY || errno == EINVAL;
    return std::nullopt;
  }
  LineCounters counters;
  counters.frame = static_cast<std::uint64_t>(icount.frame);
  counters.parity = static_cast<std::uint64_t>(icount.parity);
  counters.overrun =
      static_cast<std::uint64_t>(icount.overrun) + static_cast<std::uint64_t>(icount.buf_overrun);
  counters.brk = static_cast<std::uint64_t>(icount.brk);
  return counters;
#else
  return std::nullopt;
#endif
}

bool PosixSerialPort::SetCommState(const LineConfig& config) {
  if (fd_ < 0) return FailNotOpen();
  const auto wanted = TermiosFor(config);
  if (!wanted) return FailErrno(EINVAL, PortCall::kIo);
  if (::tcsetattr(fd_, TCSANOW, &*wanted) != 0) return FailErrno(errno, PortCall::kIo);
  termios actual;
  if (::tcgetattr(fd_, &actual) != 0) return FailErrno(errno, PortCall::kIo);
  marked_ = InputIsMarked(actual);
  parityEnabled_ = (actual.c_cflag & PARENB) != 0;
  // tcsetattr succeeds when any part took; only the read-back tells whether all of it did.
  if (!SameLineSettings(*wanted, actual)) {
    return Fail({PortErrorKind::kOther, "the device refused part of the line settings", path_, 0});
  }
  return true;
}

bool PosixSerialPort::SetCommTimeouts(const PortTimeouts& timeouts) {
  if (fd_ < 0) return FailNotOpen();
  timeouts_ = timeouts;
  return true;
}

bool PosixSerialPort::Purge(bool receive, bool transmit) {
  if (fd_ < 0) return FailNotOpen();
  int error = 0;
  if (receive) {
    if (::tcflush(fd_, TCIFLUSH) != 0) error = errno;
    queue_.clear();
    marks_.DropPartial();
  }
  if (transmit && ::tcflush(fd_, TCOFLUSH) != 0) error = errno;
  return error == 0 || FailErrno(error, PortCall::kIo);
}

// The kernel sizes its own queues.
bool PosixSerialPort::SetupComm(std::uint32_t, std::uint32_t) {
  return fd_ >= 0 || FailNotOpen();
}

PosixSerialPort::Intake PosixSerialPort::TakeIn() {
  std::uint8_t raw[kChunk];
  const ssize_t k = ::read(fd_, raw, sizeof raw);
  if (k > 0) {
    const auto count = static_cast<std::size_t>(k);
    if (marked_) {
      std::vector<std::uint8_t> data;
      data.reserve(count);
      marks_.Feed(raw, count, data);
      queue_.insert(queue_.end(), data.begin(), data.end());
    } else {
      queue_.insert(queue_.end(), raw, raw + count);
    }
    return Intake::kBytes;
  }
  if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Intake::kNone;
  // End of file on a terminal in raw mode: the device hung up; EIO and the like say the same.
  intakeError_ =
      k == 0 ? PortError{PortErrorKind::kHungUp, kEndOfFile, path_, 0}
             : PortError{KindOfErrno(errno, PortCall::kIo), std::strerror(errno), path_, errno};
  return Intake::kFailed;
}

bool PosixSerialPort::Drain() {
  while (queue_.size() < kQueueLimit) {
    const Intake intake = TakeIn();
    if (intake == Intake::kNone) return true;
    if (intake == Intake::kFailed) return false;
  }
  return true;
}

bool PosixSerialPort::ClearCommError(std::uint32_t& errors, std::uint32_t& inQueue) {
  if (fd_ < 0) return FailNotOpen();
  // Taking the waiting input now gives the count of data bytes with the marks already
  // stripped, and raises the flags of bad bytes before they are read, as the driver does.
  // Bytes taken before a hang-up are still reported; the next call fails.
  if (!Drain() && queue_.empty()) return Fail(intakeError_);
  const auto now = ReadCounters();
  errors = LineErrorFlags(marks_.TakeMarks(), parityEnabled_, counters_, now);
  counters_ = now;
  inQueue = static_cast<std::uint32_t>(std::min<std::size_t>(queue_.size(), UINT32_MAX));
  return true;
}

std::string PosixSerialPort::TakeWaiting() {
  if (fd_ < 0) return {};
  // Line-error marks found on the way stay with marks_ for the next ClearCommError.
  Drain();
  std::string bytes(queue_.begin(), queue_.end());
  queue_.clear();
  return bytes;
}

// What poll() reports of a device that went away.
bool PosixSerialPort::FailPollEvents(short revents) {
  if (revents & POLLNVAL) return FailHangUp("POLLNVAL");
  if (revents & POLLERR) return FailHangUp("POLLERR");
  return FailHangUp("POLLHUP");
}

bool PosixSerialPort::Read(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got) {
  got = 0;
  if (fd_ < 0) return FailNotOpen();
  if (n == 0) return true;

  ReadDeadline deadline(timeouts_, n, [] { return Clock::now().time_since_epoch(); });
  auto takeQueued = [&] {
    std::uint32_t moved = 0;
    while (got < n && !queue_.empty()) {
      dest[got++] = queue_.front();
      queue_.pop_front();
      ++moved;
    }
    if (moved > 0) deadline.BytesTaken();
  };

  takeQueued();
  for (;;) {
    if (got == n) return true;
    // Once the time is up, one look without waiting takes what the device holds by now.
    const std::optional<Nanos> left = deadline.Left();
    const bool expired = left && *left <= Nanos::zero();
    pollfd p{fd_, POLLIN, 0};
    const int rc = ::poll(&p, 1, !left ? -1 : expired ? 0 : PollMillis(*left));
    if (rc < 0) {
      if (errno == EINTR) continue;
      return FailErrno(errno, PortCall::kIo);
    }
    if (rc == 0) {
      if (expired) return true;
      continue;
    }
    if (p.revents & POLLIN) {
      const Intake intake = TakeIn();
      if (intake == Intake::kFailed) return Fail(intakeError_);
      takeQueued();
      // Bytes that came just as the time ran out are kept; the read still ends.
      if (expired && intake == Intake::kNone) return true;
    } else if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      return FailPollEvents(p.revents);
    }
  }
}

bool PosixSerialPort::ReadArrived(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got,
                                  std::uint32_t waitMs, std::uint32_t& errors) {
  got = 0;
  errors = 0;
  if (fd_ < 0) return FailNotOpen();
  if (queue_.empty() && waitMs > 0) {
    // poll() waits at least its time-out; a signal's early return waits the rest.
    const auto end = After(Clock::now(), waitMs);
    for (;;) {
      const Nanos left = end - Clock::now();
      pollfd p{fd_, POLLIN, 0};
      const int rc = ::poll(&p, 1, left <= Nanos::zero() ? 0 : PollMillis(left));
      if (rc < 0) {
        if (errno == EINTR) continue;
        return FailErrno(errno, PortCall::kIo);
      }
      if (rc > 0 && !(p.revents & POLLIN) && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        return FailPollEvents(p.revents);
      }
      if (rc > 0) {
        if (TakeIn() == Intake::kFailed) return Fail(intakeError_);
        // Only line-error marks, or nothing after all: the wait goes on.
        if (!queue_.empty()) break;
      }
      // poll() found nothing after waiting at least to the end: that look is the answer.
      if (rc == 0) break;
    }
  } else {
    // One read takes what the device holds; a full one may have left more behind.
    for (std::size_t before = queue_.size(); queue_.size() < kQueueLimit;) {
      const Intake intake = TakeIn();
      if (intake == Intake::kFailed) {
        if (queue_.empty()) return Fail(intakeError_);
        break;
      }
      if (intake == Intake::kNone || queue_.size() - before < kChunk) break;
      before = queue_.size();
    }
  }
  while (got < n && !queue_.empty()) {
    dest[got++] = queue_.front();
    queue_.pop_front();
  }
  const auto now = ReadCounters();
  errors = LineErrorFlags(marks_.TakeMarks(), parityEnabled_, counters_, now);
  counters_ = now;
  return true;
}

bool PosixSerialPort::Write(const std::uint8_t* src, std::uint32_t n, std::uint32_t& written) {
  written = 0;
  if (fd_ < 0) return FailNotOpen();
  const auto start = Clock::now();
  const bool totalUsed =
      timeouts_.WriteTotalTimeoutMultiplier != 0 || timeouts_.WriteTotalTimeoutConstant != 0;
  const auto end = After(start, std::uint64_t{timeouts_.WriteTotalTimeoutMultiplier} * n +
                                    timeouts_.WriteTotalTimeoutConstant);
  while (written < n) {
    const ssize_t k = ::write(fd_, src + written, n - written);
    if (k > 0) {
      written += static_cast<std::uint32_t>(k);
      continue;
    }
    if (k < 0 && errno == EINTR) continue;
    if (k < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return FailErrno(errno, PortCall::kIo);

    // The output queue is full: wait for room until the write time-out. Running out of time
    // is no failure; the caller sees the short count.
    std::optional<Nanos> wait;
    if (totalUsed) {
      const Nanos left = end - Clock::now();
      if (left <= Nanos::zero()) return true;
      wait = left;
    }
    pollfd p{fd_, POLLOUT, 0};
    const int rc = ::poll(&p, 1, wait ? PollMillis(*wait) : -1);
    if (rc < 0 && errno != EINTR) return FailErrno(errno, PortCall::kIo);
    if (rc > 0 && !(p.revents & POLLOUT) && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
      return FailPollEvents(p.revents);
    }
  }
  return true;
}

}  // namespace trevalo
