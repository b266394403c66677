#include "serial/LineTap.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace trevalo {

namespace detail {
std::size_t attachedLineSinks = 0;
}

namespace {

std::vector<LineSink*>& Sinks() {
  static std::vector<LineSink*> sinks;
  return sinks;
}

bool lossTapped = false;

FrameReader& Reader() {
  static FrameReader reader;
  return reader;
}

// The received bytes gathered while a ReceivedRows lives.
struct Gathered {
  int depth = 0;
  LineEvent row;  // kReceived; empty bytes: nothing gathered
};
Gathered gathered;

void DeliverNow(LineEvent& event) {
  const bool readable =
      event.direction != LineDirection::kEvent && event.direction != LineDirection::kDropped;
  if (Reader() && readable && event.reading.empty()) event.reading = Reader()(event);
  // A copy, so that a sink may detach while the event goes round; a sink detached by an
  // earlier one in this round is skipped.
  const std::vector<LineSink*> round = Sinks();
  for (LineSink* sink : round) {
    const auto& now = Sinks();
    if (std::find(now.begin(), now.end(), sink) != now.end()) sink->OnLineEvent(event);
  }
}

void FlushGathered() {
  if (gathered.row.bytes.empty()) return;
  LineEvent row = std::move(gathered.row);
  gathered.row = LineEvent{};
  if (LineTapActive()) DeliverNow(row);
}

// Every row but a gathered read goes out after what was gathered before it.
void Deliver(LineEvent& event) {
  FlushGathered();
  DeliverNow(event);
}

// Where claimed's bytes sit in the gathered row, and how many of them: readers claim in the
// order the bytes came, so the row's first bytes are the claim's whole or its tail (a record
// whose head was read in an earlier row); otherwise the claim's first whole occurrence.
struct Overlap {
  std::size_t at = std::string::npos;
  std::size_t length = 0;
};
Overlap FindInGathered(const std::string& claimed) {
  const std::string& row = gathered.row.bytes;
  if (row.empty() || claimed.empty()) return {};
  for (std::size_t length = std::min(row.size(), claimed.size()); length > 0; --length) {
    if (row.compare(0, length, claimed, claimed.size() - length, length) == 0) return {0, length};
  }
  if (const std::size_t at = row.find(claimed); at != std::string::npos) {
    return {at, claimed.size()};
  }
  return {};
}

// Delivers a record or drop row in place of its bytes in the gathered row.
void Claim(LineEvent& event) {
  const Overlap overlap = event.port == gathered.row.port ? FindInGathered(event.bytes) : Overlap{};
  if (overlap.at == std::string::npos) return Deliver(event);
  LineEvent before = gathered.row;
  before.bytes.resize(overlap.at);
  gathered.row.bytes.erase(0, overlap.at + overlap.length);
  if (!before.bytes.empty()) DeliverNow(before);
  DeliverNow(event);
}

}  // namespace

void AttachLineSink(LineSink* sink) {
  auto& sinks = Sinks();
  if (!sink || std::find(sinks.begin(), sinks.end(), sink) != sinks.end()) return;
  sinks.push_back(sink);
  detail::attachedLineSinks = sinks.size();
}

void DetachLineSink(LineSink* sink) {
  auto& sinks = Sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
  detail::attachedLineSinks = sinks.size();
}

FrameReader SetFrameReader(FrameReader reader) {
  return std::exchange(Reader(), std::move(reader));
}

void TapBytes(LineDirection direction, std::int32_t port, const std::uint8_t* bytes,
              std::size_t count) {
  if (!LineTapActive() || count == 0) return;
  const char* text = reinterpret_cast<const char*>(bytes);
  if (direction == LineDirection::kReceived && gathered.depth > 0) {
    if (!gathered.row.bytes.empty() && gathered.row.port != port) FlushGathered();
    if (gathered.row.bytes.empty()) {
      gathered.row.time = std::chrono::system_clock::now();
      gathered.row.port = port;
      gathered.row.direction = LineDirection::kReceived;
    }
    gathered.row.bytes.append(text, count);
    return;
  }
  LineEvent event;
  event.time = std::chrono::system_clock::now();
  event.port = port;
  event.direction = direction;
  event.bytes.assign(text, count);
  Deliver(event);
}

void TapRecord(std::int32_t port, const std::uint8_t* bytes, std::size_t count,
               std::string reading) {
  if (!LineTapActive() || count == 0) return;
  LineEvent event;
  event.time = std::chrono::system_clock::now();
  event.port = port;
  event.direction = LineDirection::kRecord;
  event.bytes.assign(reinterpret_cast<const char*>(bytes), count);
  event.reading = std::move(reading);
  Claim(event);
}

void TapDropped(std::int32_t port, const std::uint8_t* bytes, std::size_t count,
                std::string reason) {
  if (!LineTapActive() || count == 0) return;
  LineEvent event;
  event.time = std::chrono::system_clock::now();
  event.port = port;
  event.direction = LineDirection::kDropped;
  event.bytes.assign(reinterpret_cast<const char*>(bytes), count);
  event.text = std::move(reason);
  Claim(event);
}

ReceivedRows::ReceivedRows() {
  ++gathered.depth;
}

ReceivedRows::~ReceivedRows() {
  if (--gathered.depth == 0) FlushGathered();
}

void TapEvent(std::int32_t port, std::string text) {
  if (!LineTapActive()) return;
  LineEvent event;
  event.time = std::chrono::system_clock::now();
  event.port = port;
  event.direction = LineDirection::kEvent;
  event.text = std::move(text);
  Deliver(event);
}

void TapPortOpened(std::int32_t port, const LineConfig& config) {
  lossTapped = false;
  if (!LineTapActive()) return;
  static constexpr char kParity[] = {'N', 'O', 'E', 'M', 'S'};
  std::string text = kEventOpened;
  text += ": " + std::to_string(config.baudRate) + ' ' + std::to_string(config.byteSize);
  text += config.parity < sizeof kParity ? kParity[config.parity] : '?';
  text += config.stopBits == 2 ? '2' : '1';
  TapEvent(port, std::move(text));
}

void TapLineLost(std::int32_t port) {
  if (lossTapped || !LineTapActive()) return;
  lossTapped = true;
  TapEvent(port, kEventLost);
}

std::string LineErrorEventText(std::uint32_t mask) {
  static constexpr struct {
    std::uint32_t bit;
    const char* name;
  } kKinds[] = {
      // In the words of the program's own line-error boxes.
      {CE_RXPARITY, "ошибка контроля четности"},
      {CE_FRAME, "ошибка фрейма"},
      {CE_OVERRUN, "переполнение порта"},
      {CE_RXOVER, "переполнение буфера"},
      {CE_BREAK, "разрыв линии"},
      {CE_IOE, "ошибка ввода/вывода"},
  };
  std::string text;
  for (const auto& kind : kKinds) {
    if (!(mask & kind.bit)) continue;
    if (!text.empty()) text += ", ";
    text += kind.name;
  }
  if (text.empty()) text = "ошибка линии: код " + std::to_string(mask);
  return text;
}

}  // namespace trevalo
