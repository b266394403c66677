#pragma once
// One thing that happened on the serial line, as the link's tap sees it: bytes sent, bytes
// received by one read, bytes discarded unread, an event of the port itself, a record framed
// from received bytes, or received bytes a reader dropped and why.
#include <chrono>
#include <cstdint>
#include <string>

namespace trevalo {

enum class LineDirection : std::uint8_t {
  kSent,       // written to the port
  kReceived,   // what one read returned
  kDiscarded,  // waiting input thrown away by a purge
  kEvent,      // port opened, closed, lost, a line error; text says which
  kRecord,     // bytes a reader framed as one record; reading says what it means
  kDropped,    // received bytes a reader threw away; text says why
};

struct LineEvent {
  std::chrono::system_clock::time_point time;
  std::int32_t port = 0;  // the COM number
  LineDirection direction = LineDirection::kEvent;
  std::string bytes;    // the raw bytes (empty for an event)
  std::string text;     // UTF-8: what the event is (events), why bytes were dropped (drops)
  std::string reading;  // UTF-8: what the bytes mean to the program, when known
};

// What a row says of its bytes: the reading, or for dropped bytes "отброшено: " and the reason.
std::string LineEventMeaning(const LineEvent& event);

// "YYYY-MM-DD hh:mm:ss.mmm" in local time.
std::string FormatEventDateTime(std::chrono::system_clock::time_point time);
// "hh:mm:ss.mmm" in local time.
std::string FormatEventTime(std::chrono::system_clock::time_point time);
// Upper-case hex pairs separated by single spaces: "00 00 03".
std::string HexBytes(const std::string& bytes);

}  // namespace trevalo
