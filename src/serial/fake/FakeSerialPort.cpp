/*
 * Simulates a serial line on a virtual millisecond clock. FakeLine holds the arrivals and error
 * masks scheduled by time, the received queue, and the record of calls. FakeSerialPort forwards
 * each SerialPort call to the shared line, logging it and failing where the script's flags say so.
 * Time moves only when a test calls Advance or when a read jumps now_ ahead, and each move runs
 * Deliver, so due bytes and errors land in the queue. InstallFakeSerial makes every
 * CreateSerialPort return a port on one shared line, which the test scripts and inspects while the
 * code under test opens and closes ports.
 */
#include "serial/fake/FakeSerialPort.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "serial/ReadDeadline.h"

namespace trevalo {

// Deliver runs right away, so an arrival at or before now_ is readable at once.
void FakeLine::ArriveAt(std::uint64_t ms, const std::string& bytes) {
  scheduled_.emplace(ms, bytes);
  Deliver();
}

void FakeLine::ArrivePaced(std::uint64_t ms, const std::string& bytes, std::uint64_t charMs) {
  // Each byte becomes its own arrival, charMs apart. Example: ms 10, "AB" and charMs 2 schedule
  // 'A' at 10 and 'B' at 12.
  for (std::size_t i = 0; i < bytes.size(); ++i) ArriveAt(ms + i * charMs, bytes.substr(i, 1));
}

void FakeLine::Advance(std::uint64_t ms) {
  now_ += ms;
  Deliver();
}

void FakeLine::FlagErrorsAt(std::uint64_t ms, std::uint32_t mask) {
  scheduledErrors_.emplace(ms, mask);
  Deliver();
}

void FakeLine::Deliver() {
  // Takes entries from the front while the front is due. Masks are OR-ed, so flags from several
  // times add up until TakeErrors clears them.
  while (!scheduledErrors_.empty() && scheduledErrors_.begin()->first <= now_) {
    pendingErrors_ |= scheduledErrors_.begin()->second;
    scheduledErrors_.erase(scheduledErrors_.begin());
  }
  while (!scheduled_.empty() && scheduled_.begin()->first <= now_) {
    const std::string& bytes = scheduled_.begin()->second;
    input_.insert(input_.end(), bytes.begin(), bytes.end());
    scheduled_.erase(scheduled_.begin());
  }
}

std::uint32_t FakeLine::TakeErrors() {
  const std::uint32_t errors = pendingErrors_;
  pendingErrors_ = 0;
  return errors;
}

// A synchronous read by the time-out rules, on the virtual clock: the clock jumps to the next
// scheduled arrival while the deadline allows it, else to the deadline.
bool FakeLine::ReadSome(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got) {
  got = 0;
  if (n == 0) return true;
  // The deadline reads the same virtual clock, so moving now_ below is what makes time pass for
  // it.
  ReadDeadline deadline(timeouts, n, [this] { return std::chrono::milliseconds(now_); });
  for (;;) {
    std::uint32_t moved = 0;
    while (got < n && !input_.empty()) {
      dest[got++] = input_.front();
      input_.pop_front();
      ++moved;
    }
    if (moved > 0) deadline.BytesTaken();
    if (got == n) return true;
    const auto left = deadline.Left();
    // The clock jumps to the next arrival when no deadline bounds the wait or the arrival comes
    // within the time left. Example: 100 ms left and the next arrival 30 ms away move now_ by 30,
    // and the loop takes those bytes.
    const bool nextInTime =
        !scheduled_.empty() &&
        (!left || std::chrono::milliseconds(scheduled_.begin()->first - now_) <= *left);
    if (nextInTime) {
      now_ = std::max(now_, scheduled_.begin()->first);
      Deliver();
      continue;
    }
    // With no deadline and nothing scheduled, a real port would block; the fake throws, so the
    // test fails instead of hanging.
    if (!left) throw std::logic_error("fake line: the read would wait for ever");
    // Otherwise the clock moves to the deadline, rounded up to whole milliseconds, and the read
    // succeeds with whatever it holds, possibly nothing.
    if (*left > std::chrono::nanoseconds::zero()) {
      now_ +=
          static_cast<std::uint64_t>(std::chrono::ceil<std::chrono::milliseconds>(*left).count());
    }
    return true;
  }
}

void FakeLine::TakeArrived(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got,
                           std::uint32_t waitMs) {
  got = 0;
  ++arrivedReads;
  // Only bytes end the wait: an arrival of nothing does not.
  const std::uint64_t end = now_ + waitMs;
  // Jumps to the next arrival or the end of the wait, whichever comes first. An arrival of no
  // bytes leaves input_ empty, so the loop goes on.
  while (input_.empty() && now_ < end) {
    now_ = scheduled_.empty() ? end : std::min(end, std::max(now_, scheduled_.begin()->first));
    Deliver();
  }
  // When lateness is set, virtual time is added before and after the take. Bytes that fall due
  // before the take join it; those after it stay queued.
  if (lateness) Advance(lateness());
  while (got < n && !input_.empty()) {
    dest[got++] = input_.front();
    input_.pop_front();
  }
  if (lateness) Advance(lateness());
}

bool FakeSerialPort::FailScripted() {
  PortError cause = line_->failure;
  // A scripted cause keeps its own device path when it names one.
  if (cause.devicePath.empty()) cause.devicePath = path_;
  return Fail(std::move(cause));
}

bool FakeSerialPort::FailHungUp(PortCall call) {
  // Opening a hung-up line reports not found, as a vanished device would.
  if (call == PortCall::kOpen) {
    return Fail({PortErrorKind::kNotFound, "the device is gone", path_, 0});
  }
  return Fail({PortErrorKind::kHungUp, "the line was hung up", path_, 0});
}

bool FakeSerialPort::FailNotOpen() {
  return Fail({PortErrorKind::kOther, "the port is not open", path_, 0});
}

bool FakeSerialPort::Open(const std::string& devicePath) {
  line_->calls.push_back("Open " + devicePath);
  path_ = devicePath;
  // failOpen is checked before hungUp, so a scripted cause wins.
  if (line_->failOpen) return FailScripted();
  if (line_->hungUp) return FailHungUp(PortCall::kOpen);
  ClearError();
  line_->openedPath = devicePath;
  line_->opens++;
  line_->open = true;
  open_ = true;
  return true;
}

void FakeSerialPort::Close() {
  line_->calls.push_back("Close");
  // Only a port that really opened clears the line's flag, so closing an unopened port leaves
  // another port's state alone.
  if (open_) line_->open = false;
  open_ = false;
}

bool FakeSerialPort::SetCommState(const LineConfig& config) {
  line_->calls.push_back("SetCommState");
  if (!open_) return FailNotOpen();
  line_->config = config;
  return true;
}

bool FakeSerialPort::SetCommTimeouts(const PortTimeouts& timeouts) {
  line_->calls.push_back("SetCommTimeouts");
  if (!open_) return FailNotOpen();
  line_->timeouts = timeouts;
  return true;
}

bool FakeSerialPort::Purge(bool receive, bool transmit) {
  line_->calls.push_back(std::string("Purge") + (receive ? " rx" : "") + (transmit ? " tx" : ""));
  if (!open_) return FailNotOpen();
  if (receive) {
    line_->ClearInput();
    line_->receivePurges++;
  }
  return true;
}

bool FakeSerialPort::SetupComm(std::uint32_t inQueue, std::uint32_t outQueue) {
  line_->calls.push_back("SetupComm " + std::to_string(inQueue) + " " + std::to_string(outQueue));
  return open_ || FailNotOpen();
}

bool FakeSerialPort::ClearCommError(std::uint32_t& errors, std::uint32_t& inQueue) {
  if (!open_) return FailNotOpen();
  if (line_->failQuery) return FailScripted();
  // A hung-up line still reports the bytes queued before the hang-up; the query fails only once
  // they are drained.
  if (line_->hungUp && line_->Available() == 0) return FailHungUp(PortCall::kIo);
  errors = line_->TakeErrors();
  inQueue = static_cast<std::uint32_t>(line_->Available());
  return true;
}

bool FakeSerialPort::Read(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got) {
  got = 0;
  if (!open_) return FailNotOpen();
  if (line_->failRead) return FailScripted();
  if (line_->hungUp) {
    // What came before the hang-up, and no wait for more.
    const auto queued = static_cast<std::uint32_t>(std::min<std::size_t>(n, line_->Available()));
    line_->ReadSome(dest, queued, got);
    return got == n || FailHungUp(PortCall::kIo);
  }
  return line_->ReadSome(dest, n, got);
}

bool FakeSerialPort::Write(const std::uint8_t* src, std::uint32_t n, std::uint32_t& written) {
  written = 0;
  if (!open_) return FailNotOpen();
  if (line_->failWrite) return FailScripted();
  if (line_->hungUp) return FailHungUp(PortCall::kIo);
  // onWrite runs after the bytes are recorded, so a script answering a request can schedule
  // replies on this same line.
  const std::string bytes(reinterpret_cast<const char*>(src), n);
  line_->written += bytes;
  written = n;
  if (line_->onWrite) line_->onWrite(*line_, bytes);
  return true;
}

bool FakeSerialPort::ReadArrived(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got,
                                 std::uint32_t waitMs, std::uint32_t& errors) {
  got = 0;
  errors = 0;
  if (!open_) return FailNotOpen();
  if (line_->failRead) return FailScripted();
  if (line_->hungUp && line_->Available() == 0) return FailHungUp(PortCall::kIo);
  // A hung-up line gets no wait, so the call returns its queued bytes at once.
  line_->TakeArrived(dest, n, got, line_->hungUp ? 0 : waitMs);
  errors = line_->TakeErrors();
  return true;
}

std::string FakeSerialPort::TakeWaiting() {
  if (!open_) return {};
  // Takes every queued byte, but leaves pending error flags for the next query.
  std::string bytes = line_->Pending();
  line_->ClearInput();
  return bytes;
}

std::shared_ptr<FakeLine> InstallFakeSerial() {
  auto line = std::make_shared<FakeLine>();
  // Every port this factory makes holds the same line, and the shared pointer keeps that line
  // alive for as long as the test or any port holds it.
  SetSerialPortFactory([line] { return std::make_unique<FakeSerialPort>(line); });
  return line;
}

void UninstallFakeSerial() {
  SetSerialPortFactory({});
}

}  // namespace trevalo
