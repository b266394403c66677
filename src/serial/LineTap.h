#pragma once
// The tap under every protocol: the port link reports what goes over the line to the sinks
// attached here (the traffic monitor, the trace file). With no sink attached the link skips
// the tap entirely, so it costs one test of a counter per port operation.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "serial/LineEvent.h"
#include "serial/SerialPort.h"

namespace trevalo {

class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void OnLineEvent(const LineEvent& event) = 0;
};

// Sinks are called in the order attached, on the thread that runs the port operation. A sink
// may detach itself (or another) from inside OnLineEvent.
void AttachLineSink(LineSink* sink);
void DetachLineSink(LineSink* sink);

namespace detail {
extern std::size_t attachedLineSinks;
}
inline bool LineTapActive() {
  return detail::attachedLineSinks != 0;
}

// Gives the reading of a frame or record ("запрос информации") for the event's reading field;
// the protocols know what the bytes mean, the link does not. Empty: no readings.
using FrameReader = std::function<std::string(const LineEvent& event)>;
// Returns the reader set before.
FrameReader SetFrameReader(FrameReader reader);

// Used by the link (and by whatever else knows of an event on the line); these do nothing
// while no sink is attached.
void TapBytes(LineDirection direction, std::int32_t port, const std::uint8_t* bytes,
              std::size_t count);
void TapEvent(std::int32_t port, std::string text);
// A reader names what it made of received bytes, so that the monitor and the trace show
// records, not bytes: a record framed with its meaning (the frame reader's when reading is
// empty), or bytes thrown away with the reason. Where those bytes are still being gathered
// (ReceivedRows), they leave the gathered row and take this row's place instead of showing twice;
// the received bytes before them go out first as a row of their own.
void TapRecord(std::int32_t port, const std::uint8_t* bytes, std::size_t count,
               std::string reading = {});
void TapDropped(std::int32_t port, const std::uint8_t* bytes, std::size_t count,
                std::string reason);

// While one lives, the bytes of successive reads make one received row instead of one row per
// read: it goes to the sinks when the outermost one ends, or before any other row so the order
// holds. A polling tick holds one, so that a record read in pieces is one row.
class ReceivedRows {
 public:
  ReceivedRows();
  ~ReceivedRows();
  ReceivedRows(const ReceivedRows&) = delete;
  ReceivedRows& operator=(const ReceivedRows&) = delete;
};

// "порт открыт: 4800 8E1"; also re-arms TapLineLost.
void TapPortOpened(std::int32_t port, const LineConfig& config);
// "связь потеряна", once until the next TapPortOpened: a dead port fails every call.
void TapLineLost(std::int32_t port);

// The events' texts.
inline constexpr const char* kEventOpened = "порт открыт";
inline constexpr const char* kEventOpenFailed = "порт не открыт";
inline constexpr const char* kEventClosed = "порт закрыт";
inline constexpr const char* kEventLost = "связь потеряна";
inline constexpr const char* kEventWriteFailed = "ошибка записи";
// "ошибка контроля четности, ошибка фрейма" for the line-error bits of mask, in the words of
// the program's line-error boxes.
std::string LineErrorEventText(std::uint32_t mask);

}  // namespace trevalo
