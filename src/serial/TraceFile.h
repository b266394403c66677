#pragma once
// The trace file: one line per line event, UTF-8, LF, appended and flushed line by line:
//   2026-12-17 14:07:03.125 COM3 > 00 00 03  | запрос информации
// ">" sent, "<" received, "x" discarded, "!" an event followed by its text.
#include <cstdio>
#include <functional>
#include <string>

#include "serial/LineTap.h"

namespace trevalo {

// The line for one event, without its LF.
std::string FormatTraceLine(const LineEvent& event);

class TraceFile : public LineSink {
 public:
  // Called once when a line cannot be written, with the path and the system's reason; the
  // trace has stopped by then.
  using FailureHandler = std::function<void(const std::string& reason)>;

  TraceFile() = default;
  ~TraceFile() override;
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Opens path for appending and attaches to the tap. False with reason filled when the file
  // cannot be opened; the trace stays stopped then.
  bool Start(const std::string& path, std::string& reason);
  // Detaches and closes; nothing is written afterwards.
  void Stop();
  bool Running() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }
  void OnFailure(FailureHandler handler) { onFailure_ = std::move(handler); }

  // Writes one line and flushes it; on failure stops and tells the failure handler.
  void OnLineEvent(const LineEvent& event) override;

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  FailureHandler onFailure_;
};

}  // namespace trevalo
