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

void Deliver(LineEvent& event) {
  if (Reader() && event.direction != LineDirection::kEvent) event.reading = Reader()(event);
  // A copy, so that a sink may detach while the event goes round; a sink detached by an
  // earlier one in this round is skipped.
  const std::vector<LineSink*> round = Sinks();
  for (LineSink* sink : round) {
    const auto& now = Sinks();
    if (std::find(now.begin(), now.end(), sink) != now.end()) sink->OnLineEvent(event);
  }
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
  LineEvent event;
  event.time = std::chrono::system_clock::now();
  event.port = port;
  event.direction = direction;
  event.bytes.assign(reinterpret_cast<const char*>(bytes), count);
  Deliver(event);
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
