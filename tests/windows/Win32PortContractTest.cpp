// The port contract on the Win32 backend, over the pair of joined COM ports that
// TREVALO_COM_PAIR names ("21,22"): the port under test on the first, the other end on the
// second. Under Wine both are the ends of a pseudo-terminal pair (scripts/test-windows).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "serial/Link.h"
#include "serial/PortContract.h"
#include "serial/win32/Win32SerialPort.h"
#include "windows/WineDetect.h"

namespace trevalo::test {
namespace {

using Nanos = std::chrono::nanoseconds;
using SteadyClock = std::chrono::steady_clock;

class Win32PairBackend {
 public:
  // Wine's serial calls run through its server, on a loaded machine.
  static constexpr milliseconds kLate{1000};

  Win32PairBackend() {
    int a = 0, b = 0;
    const char* text = std::getenv("TREVALO_COM_PAIR");
    if (text == nullptr || std::sscanf(text, "%d,%d", &a, &b) != 2) {
      skip_ = "TREVALO_COM_PAIR names no pair of joined COM ports";
      return;
    }
    if (!port_.Open(DevicePathFor(a)) || !peer_.Open(DevicePathFor(b))) {
      skip_ = "the COM pair does not open";
      return;
    }
    port_.SetCommState({9600, 8, 0, 0});
    peer_.SetCommState({9600, 8, 0, 0});
    peer_.SetCommTimeouts({0, 0, 1000, 0, 1000});
    // Nothing left over from an earlier test on either end.
    port_.Purge(true, true);
    DrainPeer();
  }
  ~Win32PairBackend() {
    if (sender_.joinable()) sender_.join();
  }
  std::string SkipReason() const { return skip_; }
  std::string FirstByteRuleSkip() const {
    return UnderWine() ? "Wine's serial read does not end on the first byte when interval and "
                         "multiplier are MAXDWORD: it goes on collecting until the constant ends"
                       : "";
  }
  SerialPort& Port() { return port_; }
  void PeerSends(const std::string& bytes) {
    std::uint32_t written = 0;
    peer_.Write(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                static_cast<std::uint32_t>(bytes.size()), written);
  }
  void PeerSendsLater(std::vector<Piece> pieces) {
    if (sender_.joinable()) sender_.join();
    const auto start = SteadyClock::now();
    sender_ = std::thread([this, start, pieces = std::move(pieces)] {
      for (const Piece& piece : pieces) {
        std::this_thread::sleep_until(start + piece.delay);
        lastSent_ = SteadyClock::now().time_since_epoch();
        PeerSends(piece.bytes);
      }
    });
  }
  // After the read that took the piece: the sender has long stored the time.
  Nanos LastSent() {
    if (sender_.joinable()) sender_.join();
    return lastSent_;
  }
  std::string PeerReceives(std::size_t n, milliseconds wait) {
    const std::uint32_t ms = static_cast<std::uint32_t>(wait.count());
    peer_.SetCommTimeouts({0, 0, ms, 0, 1000});
    std::string bytes(n, '\0');
    std::uint32_t got = 0;
    peer_.Read(reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(n), got);
    bytes.resize(got);
    return bytes;
  }
  bool LetArrive(std::uint32_t n) {
    const auto end = SteadyClock::now() + milliseconds(2000);
    std::uint32_t errors = 0, waiting = 0;
    while (SteadyClock::now() < end) {
      if (!port_.ClearCommError(errors, waiting)) return false;
      if (waiting >= n) return true;
      std::this_thread::sleep_for(milliseconds(5));
    }
    return false;
  }
  Nanos Now() const { return SteadyClock::now().time_since_epoch(); }
  // The other end is Wine's pseudo-terminal or a cable: nothing here can unplug it.
  bool HangUp() { return false; }

 private:
  void DrainPeer() {
    peer_.SetCommTimeouts({kMaxDword, 0, 0, 0, 1000});
    std::uint8_t buffer[256];
    std::uint32_t got = 0;
    while (peer_.Read(buffer, sizeof buffer, got) && got > 0) {
    }
    peer_.SetCommTimeouts({0, 0, 1000, 0, 1000});
  }

  std::string skip_;
  Win32SerialPort port_;
  Win32SerialPort peer_;
  std::thread sender_;
  Nanos lastSent_{};
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Win32Pair, PortContract, Win32PairBackend);

}  // namespace trevalo::test
