#pragma once
// How the bytes on the scale's wire reach the program, as the hardware between them hands them
// over: at once (the whole record in one write), a byte at a time, in the bursts of a UART's
// receive FIFO, or in the packets of a USB adapter's latency timer; a loaded machine adds its
// own jitter to each hand-over.
#include <cstdint>
#include <deque>
#include <random>
#include <string>

namespace scalesim {

enum class DeliveryKind { Chunk, Byte, Fifo, Usb };

struct DeliverySpec {
  DeliveryKind kind = DeliveryKind::Chunk;
  int fifoLevel = 14;    // fifo: bytes per interrupt
  int usbPeriodMs = 16;  // usb: the latency timer
  bool operator==(const DeliverySpec&) const = default;
};

// "chunk", "byte", "fifo:N" (N 1..64) or "usb:MS" (MS 1..1000); an empty text when good, else
// what is wrong, with the delivery left as it was.
std::string SetDelivery(const std::string& text, DeliverySpec& spec);
std::string DeliveryName(const DeliverySpec& spec);

// A USB adapter sends a packet at once when it fills.
inline constexpr std::size_t kUsbPacketBytes = 64;
// A 16550 hands over what is left in its FIFO after this many quiet character times.
inline constexpr std::int64_t kFifoTimeoutCharacters = 4;

class Handover {
 public:
  explicit Handover(std::uint32_t seed = 1) : random_(seed) {}
  void Configure(const DeliverySpec& spec, std::int64_t characterNs, int jitterMs);

  // Bytes that came off the wire at nowNs (a whole record at once for chunk delivery).
  void Arrive(const std::string& bytes, std::int64_t nowNs);
  // What reaches the program by nowNs, in order.
  std::string TakeDue(std::int64_t nowNs);
  // When something next may be handed over; -1 when nothing is held.
  std::int64_t NextDueNs() const;
  void Clear();

 private:
  void Release(std::string bytes, std::int64_t atNs);
  // Fifo timeout and the USB latency timer, as of nowNs.
  void Expire(std::int64_t nowNs);

  struct InFlight {
    std::int64_t atNs;
    std::string bytes;
  };
  DeliverySpec spec_;
  std::int64_t characterNs_ = 1;
  int jitterMs_ = 0;
  std::mt19937 random_;
  std::string held_;  // on the far side of the UART or adapter
  std::int64_t lastArrivalNs_ = 0;
  std::int64_t timerDueNs_ = -1;   // usb: the latency timer's next tick with bytes held
  std::deque<InFlight> released_;  // on the way to the program, late by the jitter
};

}  // namespace scalesim
