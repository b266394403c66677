#pragma once
// A scripted serial backend for unit tests. A FakeLine plays the scale's side on a virtual
// millisecond clock: bytes arrive now or at given moments, reads wait by the time-out rules by
// moving the clock, line errors and failing calls are flagged, and what the program wrote is
// recorded. Every port the link opens while the fake is installed talks to the same line.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "serial/SerialPort.h"

namespace trevalo {

class FakeLine {
 public:
  // Scripting.
  void Arrive(const std::string& bytes) { ArriveAt(now_, bytes); }
  void ArriveAt(std::uint64_t ms, const std::string& bytes);
  // One byte every charMs milliseconds from ms on, as a line carries them.
  void ArrivePaced(std::uint64_t ms, const std::string& bytes, std::uint64_t charMs);
  void Advance(std::uint64_t ms);  // moves the virtual clock forward
  std::uint64_t Now() const { return now_; }
  void FlagErrors(std::uint32_t mask) { pendingErrors_ |= mask; }
  // The line flags the errors when the clock reaches ms, as with bytes that come then.
  void FlagErrorsAt(std::uint64_t ms, std::uint32_t mask);
  // The device goes away, as a pulled USB adapter: bytes already received can still be read,
  // then reads, writes and line queries fail as hung up, and opens as not found, until the
  // test sets hungUp back to false.
  void HangUp() { hungUp = true; }
  bool hungUp = false;

  bool failOpen = false;
  bool failRead = false;
  bool failWrite = false;
  bool failQuery = false;  // ClearCommError
  // The cause the failing calls above report; an empty devicePath reads as the opened path.
  PortError failure{PortErrorKind::kOther, "scripted failure", "", 0};
  // Called after each write with the bytes written, e.g. to answer a command.
  std::function<void(FakeLine&, const std::string& written)> onWrite;

  // Observations.
  std::string written;             // every byte written, in order
  std::vector<std::string> calls;  // "Open //./COM3", "SetCommState", "Purge rx tx", ...
  std::string openedPath;
  LineConfig config;
  PortTimeouts timeouts;
  int receivePurges = 0;
  int arrivedReads = 0;  // reads of what has arrived
  int opens = 0;
  bool open = false;
  std::string Pending() const { return std::string(input_.begin(), input_.end()); }

  // Used by the port. A read whose time-outs would wait for ever, with no more bytes
  // scheduled, throws std::logic_error: the test has scripted a hang.
  std::uint32_t TakeErrors();
  std::size_t Available() const { return input_.size(); }
  bool ReadSome(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got);
  // What has arrived, after waiting up to waitMs for the first byte; the clock moves to the
  // arrival or to the end of the wait.
  void TakeArrived(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got, std::uint32_t waitMs);
  // A loaded machine: milliseconds by which a read of what has arrived takes its bytes after
  // it began, and returns after it took them (called in that order for each such read).
  std::function<std::uint64_t()> lateness;
  void ClearInput() { input_.clear(); }

 private:
  void Deliver();
  std::uint64_t now_ = 0;
  std::deque<std::uint8_t> input_;
  std::multimap<std::uint64_t, std::string> scheduled_;
  std::multimap<std::uint64_t, std::uint32_t> scheduledErrors_;
  std::uint32_t pendingErrors_ = 0;
};

class FakeSerialPort : public SerialPort {
 public:
  explicit FakeSerialPort(std::shared_ptr<FakeLine> line) : line_(std::move(line)) {}
  bool Open(const std::string& devicePath) override;
  bool IsOpen() const override { return open_; }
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
  std::uint64_t ClockMicros() const override { return line_->Now() * 1000; }

 private:
  bool FailScripted();
  bool FailHungUp(PortCall call);
  bool FailNotOpen();

  std::shared_ptr<FakeLine> line_;
  std::string path_;
  bool open_ = false;
};

// Makes every port the link opens a FakeSerialPort on line; returns the line.
std::shared_ptr<FakeLine> InstallFakeSerial();
// Back to the platform backend.
void UninstallFakeSerial();

}  // namespace trevalo
