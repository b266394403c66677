// The port contract on the fake line and, off Windows, on a pseudo-terminal under the POSIX
// backend.
#include "serial/PortContract.h"

#include <memory>
#include <thread>

#include "serial/fake/FakeSerialPort.h"

#ifndef _WIN32
#include "serial/posix/PosixSerialPort.h"
#include "support/PseudoTerminal.h"
#endif

namespace trevalo::test {
namespace {

using Nanos = std::chrono::nanoseconds;

// The fake line on its virtual clock: time-outs end exactly on their bound.
class FakeBackend {
 public:
  static constexpr milliseconds kLate{0};

  FakeBackend() : line_(std::make_shared<FakeLine>()), port_(line_) {
    port_.Open("//./COM1");
    port_.SetCommState({9600, 8, 0, 0});
  }
  std::string SkipReason() const { return ""; }
  std::string FirstByteRuleSkip() const { return ""; }
  SerialPort& Port() { return port_; }
  void PeerSends(const std::string& bytes) { line_->Arrive(bytes); }
  void PeerSendsLater(const std::vector<Piece>& pieces) {
    const std::uint64_t now = line_->Now();
    for (const Piece& piece : pieces) {
      lastSent_ = now + static_cast<std::uint64_t>(piece.delay.count());
      line_->ArriveAt(lastSent_, piece.bytes);
    }
  }
  Nanos LastSent() const { return milliseconds(lastSent_); }
  std::string PeerReceives(std::size_t n, milliseconds) {
    std::string bytes = line_->written.substr(0, n);
    line_->written.erase(0, bytes.size());
    return bytes;
  }
  bool LetArrive(std::uint32_t n) { return line_->Available() >= n; }
  Nanos Now() const { return milliseconds(line_->Now()); }
  bool HangUp() {
    line_->HangUp();
    return true;
  }

 private:
  std::shared_ptr<FakeLine> line_;
  FakeSerialPort port_;
  std::uint64_t lastSent_ = 0;
};

#ifndef _WIN32
// A pseudo-terminal under the POSIX backend, the test playing the other end.
class PseudoTerminalBackend {
 public:
  // The machine may be busy with other builds; the sanitizers slow everything down.
  static constexpr milliseconds kLate{400};

  PseudoTerminalBackend() {
    if (port_.OpenDevice(pty_.Path())) port_.SetCommState({9600, 8, 0, 0});
  }
  ~PseudoTerminalBackend() {
    if (sender_.joinable()) sender_.join();
  }
  std::string SkipReason() const { return ""; }
  std::string FirstByteRuleSkip() const { return ""; }
  SerialPort& Port() { return port_; }
  void PeerSends(const std::string& bytes) { pty_.Send(bytes); }
  void PeerSendsLater(std::vector<Piece> pieces) {
    if (sender_.joinable()) sender_.join();
    const auto start = std::chrono::steady_clock::now();
    sender_ = std::thread([this, start, pieces = std::move(pieces)] {
      for (const Piece& piece : pieces) {
        std::this_thread::sleep_until(start + piece.delay);
        lastSent_ = std::chrono::steady_clock::now().time_since_epoch();
        pty_.Send(piece.bytes);
      }
    });
  }
  // After the read that took the piece: the sender has long stored the time.
  Nanos LastSent() {
    if (sender_.joinable()) sender_.join();
    return lastSent_;
  }
  std::string PeerReceives(std::size_t n, milliseconds wait) { return pty_.Receive(n, wait); }
  bool LetArrive(std::uint32_t n) {
    // The pseudo-terminal hands bytes over asynchronously.
    const auto end = std::chrono::steady_clock::now() + milliseconds(2000);
    std::uint32_t errors = 0, waiting = 0;
    while (std::chrono::steady_clock::now() < end) {
      if (!port_.ClearCommError(errors, waiting)) return false;
      if (waiting >= n) return true;
      std::this_thread::sleep_for(milliseconds(2));
    }
    return false;
  }
  Nanos Now() const { return std::chrono::steady_clock::now().time_since_epoch(); }
  bool HangUp() {
    pty_.HangUp();
    return true;
  }

 private:
  PseudoTerminal pty_;
  PosixSerialPort port_;
  std::thread sender_;
  Nanos lastSent_{};
};
#endif

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, PortContract, FakeBackend);
#ifndef _WIN32
INSTANTIATE_TYPED_TEST_SUITE_P(PseudoTerminal, PortContract, PseudoTerminalBackend);
#endif

}  // namespace trevalo::test
