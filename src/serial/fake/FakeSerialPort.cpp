#include "serial/fake/FakeSerialPort.h"

#include <algorithm>

namespace trevalo {

void FakeLine::ArriveAt(std::uint64_t ms, const std::string& bytes) {
  scheduled_.emplace(ms, bytes);
  Deliver();
}

void FakeLine::Advance(std::uint64_t ms) {
  now_ += ms;
  Deliver();
}

void FakeLine::Deliver() {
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

// A synchronous read by the time-out rules, on the virtual clock.
bool FakeLine::ReadSome(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got) {
  got = 0;
  if (n == 0) return true;
  const std::uint64_t start = now_;
  const std::uint64_t totalDeadline =
      start + std::uint64_t{timeouts.ReadTotalTimeoutMultiplier} * n +
      timeouts.ReadTotalTimeoutConstant;
  std::uint64_t lastByte = start;
  for (;;) {
    while (got < n && !input_.empty()) {
      dest[got++] = input_.front();
      input_.pop_front();
      lastByte = now_;
    }
    if (got == n) return true;
    std::uint64_t deadline = totalDeadline;
    if (got > 0 && timeouts.ReadIntervalTimeout > 0) {
      deadline = std::min(deadline, lastByte + timeouts.ReadIntervalTimeout);
    }
    if (!scheduled_.empty() && scheduled_.begin()->first <= deadline) {
      now_ = std::max(now_, scheduled_.begin()->first);
      Deliver();
      continue;
    }
    now_ = std::max(now_, deadline);
    return true;
  }
}

bool FakeSerialPort::Open(const std::string& devicePath) {
  line_->calls.push_back("Open " + devicePath);
  if (line_->failOpen) return false;
  line_->openedPath = devicePath;
  line_->opens++;
  line_->open = true;
  open_ = true;
  return true;
}

void FakeSerialPort::Close() {
  line_->calls.push_back("Close");
  if (open_) line_->open = false;
  open_ = false;
}

bool FakeSerialPort::SetCommState(const LineConfig& config) {
  line_->calls.push_back("SetCommState");
  if (!open_) return false;
  line_->config = config;
  return true;
}

bool FakeSerialPort::SetCommTimeouts(const PortTimeouts& timeouts) {
  line_->calls.push_back("SetCommTimeouts");
  if (!open_) return false;
  line_->timeouts = timeouts;
  return true;
}

bool FakeSerialPort::Purge(bool receive, bool transmit) {
  line_->calls.push_back(std::string("Purge") + (receive ? " rx" : "") + (transmit ? " tx" : ""));
  if (!open_) return false;
  if (receive) {
    line_->ClearInput();
    line_->receivePurges++;
  }
  return true;
}

bool FakeSerialPort::SetupComm(std::uint32_t inQueue, std::uint32_t outQueue) {
  line_->calls.push_back("SetupComm " + std::to_string(inQueue) + " " + std::to_string(outQueue));
  return open_;
}

bool FakeSerialPort::ClearCommError(std::uint32_t& errors, std::uint32_t& inQueue) {
  if (!open_ || line_->failQuery) return false;
  errors = line_->TakeErrors();
  inQueue = static_cast<std::uint32_t>(line_->Available());
  return true;
}

bool FakeSerialPort::Read(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got) {
  got = 0;
  if (!open_ || line_->failRead) return false;
  return line_->ReadSome(dest, n, got);
}

bool FakeSerialPort::Write(const std::uint8_t* src, std::uint32_t n, std::uint32_t& written) {
  written = 0;
  if (!open_ || line_->failWrite) return false;
  const std::string bytes(reinterpret_cast<const char*>(src), n);
  line_->written += bytes;
  written = n;
  if (line_->onWrite) line_->onWrite(*line_, bytes);
  return true;
}

std::string FakeSerialPort::TakeWaiting() {
  if (!open_) return {};
  std::string bytes = line_->Pending();
  line_->ClearInput();
  return bytes;
}

std::shared_ptr<FakeLine> InstallFakeSerial() {
  auto line = std::make_shared<FakeLine>();
  SetSerialPortFactory([line] { return std::make_unique<FakeSerialPort>(line); });
  return line;
}

void UninstallFakeSerial() { SetSerialPortFactory({}); }

}  // namespace trevalo
