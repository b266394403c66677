#include "serial/TraceFile.h"

#include <cerrno>
#include <cstring>

namespace trevalo {
namespace {

char DirectionMark(LineDirection direction) {
  switch (direction) {
    case LineDirection::kSent:
      return '>';
    case LineDirection::kReceived:
      return '<';
    case LineDirection::kDiscarded:
      return 'x';
    case LineDirection::kEvent:
      break;
  }
  return '!';
}

std::string Reason(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

}  // namespace

std::string FormatTraceLine(const LineEvent& event) {
  std::string line = FormatEventDateTime(event.time);
  line += " COM";
  line += std::to_string(event.port);
  line += ' ';
  line += DirectionMark(event.direction);
  line += ' ';
  line += event.direction == LineDirection::kEvent ? event.text : HexBytes(event.bytes);
  if (!event.reading.empty()) {
    line += "  | ";
    line += event.reading;
  }
  return line;
}

TraceFile::~TraceFile() {
  Stop();
}

bool TraceFile::Start(const std::string& path, std::string& reason) {
  Stop();
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) {
    reason = Reason(path, errno);
    return false;
  }
  file_ = file;
  path_ = path;
  AttachLineSink(this);
  return true;
}

void TraceFile::Stop() {
  DetachLineSink(this);
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void TraceFile::OnLineEvent(const LineEvent& event) {
  if (!file_) return;
  std::string line = FormatTraceLine(event);
  line += '\n';
  errno = 0;
  const bool written =
      std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fflush(file_) == 0;
  if (written) return;
  const int error = errno != 0 ? errno : EIO;
  Stop();
  if (onFailure_) onFailure_(Reason(path_, error));
}

}  // namespace trevalo
