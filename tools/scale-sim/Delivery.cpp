/*
 * Turns the delivery option text into a DeliverySpec and back, and models how wire bytes are
 * handed to the program. Arrive takes bytes as they come off the wire. Chunk and byte delivery
 * pass them straight to Release, while fifo and usb gather them in held_ until a fill level, the
 * FIFO's quiet timeout or the USB latency tick lets them go. Release stamps each batch with a
 * time, plus random jitter, into released_, and TakeDue hands over the batches due by a given
 * time. NextDueNs tells the caller when to call TakeDue next; Configure sets the spec, character
 * time and jitter.
 */
#include "Delivery.h"

#include <algorithm>
#include <utility>

#include "ValueParsing.h"

namespace scalesim {

// Works on a copy, so a bad value returns its message with spec untouched. A kind given without a
// level keeps the stored fifo and usb levels. "byte:3" has a colon, so it falls to the error
// branch.
std::string SetDelivery(const std::string& text, DeliverySpec& spec) {
  const auto colon = text.find(':');
  const std::string kind = text.substr(0, colon);
  const std::string value = colon == std::string::npos ? "" : text.substr(colon + 1);
  DeliverySpec next = spec;
  if ((kind == "chunk" || kind == "byte") && colon == std::string::npos) {
    next.kind = kind == "chunk" ? DeliveryKind::Chunk : DeliveryKind::Byte;
  } else if (kind == "fifo") {
    const auto level = ParseInt(value, 1, 64);
    if (!level) return "fifo:N needs N from 1 to 64";
    next.kind = DeliveryKind::Fifo;
    next.fifoLevel = *level;
  } else if (kind == "usb") {
    const auto period = ParseInt(value, 1, 1000);
    if (!period) return "usb:MS needs MS from 1 to 1000";
    next.kind = DeliveryKind::Usb;
    next.usbPeriodMs = *period;
  } else {
    return "expected byte, chunk, fifo:N or usb:MS, got '" + text + "'";
  }
  spec = next;
  return {};
}

std::string DeliveryName(const DeliverySpec& spec) {
  switch (spec.kind) {
    case DeliveryKind::Chunk:
      return "chunk";
    case DeliveryKind::Byte:
      return "byte";
    case DeliveryKind::Fifo:
      return "fifo:" + std::to_string(spec.fifoLevel);
    case DeliveryKind::Usb:
      return "usb:" + std::to_string(spec.usbPeriodMs);
  }
  // Reached only when kind holds a value outside the enum.
  return "chunk";
}

void Handover::Configure(const DeliverySpec& spec, std::int64_t characterNs, int jitterMs) {
  spec_ = spec;
  // Clamped to at least 1 ns, so the FIFO timeout always lies a positive span after the last
  // arrival; negative jitter counts as none.
  characterNs_ = std::max<std::int64_t>(1, characterNs);
  jitterMs_ = std::max(0, jitterMs);
}

void Handover::Release(std::string bytes, std::int64_t atNs) {
  if (bytes.empty()) return;
  if (jitterMs_ > 0) {
    // Uniform over 0 to jitterMs in nanoseconds, both ends included; jitter 5 gives a delay in
    // 0..5000000 ns.
    std::uniform_int_distribution<std::int64_t> late(0, std::int64_t{jitterMs_} * 1000000);
    atNs += late(random_);
  }
  // A late hand-over holds back the ones after it: the program reads the line in order.
  if (!released_.empty()) atNs = std::max(atNs, released_.back().atNs);
  released_.push_back({atNs, std::move(bytes)});
}

void Handover::Arrive(const std::string& bytes, std::int64_t nowNs) {
  if (bytes.empty()) return;
  // Expire runs first, so bytes held from before are released at their own due time, ahead of the
  // new ones.
  Expire(nowNs);
  switch (spec_.kind) {
    case DeliveryKind::Chunk:
    case DeliveryKind::Byte:
      Release(bytes, nowNs);
      return;
    case DeliveryKind::Fifo:
      for (const char byte : bytes) {
        held_ += byte;
        // Each time held_ reaches fifoLevel it leaves at once; with level 14, 30 bytes give two
        // batches of 14 and leave 2 for the timeout.
        if (held_.size() >= static_cast<std::size_t>(spec_.fifoLevel)) {
          Release(std::exchange(held_, {}), nowNs);
        }
      }
      break;
    case DeliveryKind::Usb: {
      const std::int64_t periodNs = std::int64_t{spec_.usbPeriodMs} * 1000000;
      for (const char byte : bytes) {
        // The timer is armed only when a byte enters an empty buffer, at the next multiple of the
        // period after nowNs; a 16 ms period at 40 ms gives 48 ms.
        if (held_.empty()) timerDueNs_ = (nowNs / periodNs + 1) * periodNs;
        held_ += byte;
        // A full 64-byte packet leaves at once; the next byte into the emptied buffer re-arms the
        // timer.
        if (held_.size() >= kUsbPacketBytes) Release(std::exchange(held_, {}), nowNs);
      }
      break;
    }
  }
  // The FIFO timeout counts from this time.
  lastArrivalNs_ = nowNs;
}

void Handover::Expire(std::int64_t nowNs) {
  if (held_.empty()) return;
  if (spec_.kind == DeliveryKind::Fifo) {
    // Released at due rather than nowNs, so a late check still dates the bytes as the hardware
    // would; 1 ms characters give the last arrival plus 4 ms.
    const std::int64_t due = lastArrivalNs_ + kFifoTimeoutCharacters * characterNs_;
    if (nowNs >= due) Release(std::exchange(held_, {}), due);
  } else if (spec_.kind == DeliveryKind::Usb && nowNs >= timerDueNs_) {
    Release(std::exchange(held_, {}), timerDueNs_);
  }
}

std::string Handover::TakeDue(std::int64_t nowNs) {
  Expire(nowNs);
  std::string out;
  // Stops at the first batch not yet due; batches after it are never earlier.
  while (!released_.empty() && released_.front().atNs <= nowNs) {
    out += released_.front().bytes;
    released_.pop_front();
  }
  return out;
}

std::int64_t Handover::NextDueNs() const {
  // -1 means no candidate yet; earliest keeps the smaller of the times offered.
  std::int64_t next = released_.empty() ? -1 : released_.front().atNs;
  auto earliest = [&next](std::int64_t t) {
    if (next < 0 || t < next) next = t;
  };
  if (!held_.empty() && spec_.kind == DeliveryKind::Fifo) {
    earliest(lastArrivalNs_ + kFifoTimeoutCharacters * characterNs_);
  }
  if (!held_.empty() && spec_.kind == DeliveryKind::Usb) earliest(timerDueNs_);
  return next;
}

// Drops held and in-flight bytes; spec, jitter and random state stay as configured.
void Handover::Clear() {
  held_.clear();
  released_.clear();
  timerDueNs_ = -1;
}

}  // namespace scalesim
