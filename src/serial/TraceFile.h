#pragma once
// The trace file: one line per line event, UTF-8, LF, appended and flushed line by line:
//   2026-12-17 14:07:03.125 COM3 > 00 00 03  | запрос информации
// ">" sent, "<" received, "x" discarded, "=" a framed record, "~" bytes a reader dropped (the
// reason after the bar), "!" an event followed by its text. Control bytes in a
// text are written by name (⟨CR⟩, ⟨LF⟩, ⟨NUL⟩), so that one event is always one line.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "serial/LineTap.h"

namespace trevalo {

// The line for one event, without its LF; the port is named portName where one is given,
// else "COM<n>".
std::string FormatTraceLine(const LineEvent& event, const std::string& portName = {});

class TraceFile : public LineSink {
 public:
  // Called once when a line cannot be written, with the path and the system's reason; the
  // trace has stopped by then.
  using FailureHandler = std::function<void(const std::string& reason)>;

  static constexpr std::uint64_t kDefaultMaxBytes = std::uint64_t{10} << 20;

  TraceFile() = default;
  ~TraceFile() override;
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Opens path for appending and attaches to the tap. Only a regular file is taken (created
  // when missing): a FIFO, a device or a folder is refused without waiting on it. Once the file
  // would grow past maxBytes (0: no limit), it is renamed to "<path>.1", replacing the one
  // there, and a new file starts. False with reason filled when the file cannot be opened; the
  // trace stays stopped then.
  bool Start(const std::string& path, std::string& reason,
             std::uint64_t maxBytes = kDefaultMaxBytes);
  // Detaches and closes; nothing is written afterwards.
  void Stop();
  bool Running() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }
  void OnFailure(FailureHandler handler) { onFailure_ = std::move(handler); }
  // Lines name the port so instead of "COM<n>" (a device that no COM number leads to).
  void NamePort(std::string name) { portName_ = std::move(name); }
  // The words for a path that is no regular file, in the caller's language (Russian unless set).
  void SetNotRegularWords(std::string words) { notRegularWords_ = std::move(words); }

  // Writes one line and flushes it; on failure stops and tells the failure handler.
  void OnLineEvent(const LineEvent& event) override;

 private:
  // Opens path_ for appending; false with reason filled.
  bool Open(std::string& reason);
  // Moves the full file aside and starts a new one; false with reason filled.
  bool Rotate(std::string& reason);
  void Fail(const std::string& reason);

  std::FILE* file_ = nullptr;
  std::string path_;
  std::uint64_t maxBytes_ = kDefaultMaxBytes;
  std::uint64_t size_ = 0;
  std::string portName_;
  std::string notRegularWords_ = "не обычный файл (канал, устройство или папка)";
  FailureHandler onFailure_;
};

}  // namespace trevalo
