/*
 * Writes each line event the tap delivers as one flushed text line appended to a regular file, and
 * rotates the file to "<path>.1" when the next line would pass the size limit. Start stops any
 * earlier trace, opens the file, takes its current length as size_ and attaches to the tap.
 * OnLineEvent formats the event, rotates when needed, writes it and adds to size_. A failed rotate
 * or write goes through Fail, which stops the trace before calling the handler, so later events
 * write nothing.
 */
#include "serial/TraceFile.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>

#include "serial/LineText.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace trevalo {
namespace {

// kEvent, and any value the switch does not name, both get '!'.
char DirectionMark(LineDirection direction) {
  switch (direction) {
    case LineDirection::kSent:
      return '>';
    case LineDirection::kReceived:
      return '<';
    case LineDirection::kDiscarded:
      return 'x';
    case LineDirection::kRecord:
      return '=';
    case LineDirection::kDropped:
      return '~';
    case LineDirection::kEvent:
      break;
  }
  return '!';
}

std::string Reason(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

// UTF-8 text with its ASCII control bytes by name; they are never part of a longer character.
std::string EscapeControls(const std::string& utf8) {
  std::string text;
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    // Control bytes and DEL are all below 0x80, so multi-byte UTF-8 sequences pass through whole.
    if (b < 0x20 || b == 0x7F) {
      text += LineBytesText(std::string(1, c));
    } else {
      text += c;
    }
  }
  return text;
}

#ifndef _WIN32
// Opens for appending without waiting on a FIFO (one with no reader refuses at once) and takes
// only a regular file. errno set, or notRegular, on failure.
std::FILE* OpenRegular(const std::string& path, bool& notRegular) {
  notRegular = false;
  struct stat st {};
  // A missing path fails stat and falls through, so O_CREAT makes the file; an existing FIFO or
  // device is refused here, before any open.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    notRegular = true;
    return nullptr;
  }
  // O_NOCTTY keeps a terminal opened by mistake from becoming the process's controlling terminal.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  // What was opened may differ from what was looked at.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    notRegular = true;
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
  std::FILE* file = ::fdopen(fd, "ab");
  if (file == nullptr) {
    // errno is saved around close so that the caller reports fdopen's failure and not close's.
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
}
#else
std::FILE* OpenRegular(const std::string& path, bool& notRegular) {
  notRegular = false;
  // fopen opens or creates first; GetFileType then rejects anything not on disk and closes it
  // again.
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) return nullptr;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    std::fclose(file);
    notRegular = true;
    return nullptr;
  }
  return file;
}
#endif

}  // namespace

std::string FormatTraceLine(const LineEvent& event, const std::string& portName) {
  std::string line = FormatEventDateTime(event.time);
  line += ' ';
  line += portName.empty() ? "COM" + std::to_string(event.port) : EscapeControls(portName);
  line += ' ';
  line += DirectionMark(event.direction);
  line += ' ';
  line +=
      event.direction == LineDirection::kEvent ? EscapeControls(event.text) : HexBytes(event.bytes);
  const std::string meaning = LineEventMeaning(event);
  if (!meaning.empty()) {
    line += "  | ";
    line += EscapeControls(meaning);
  }
  return line;
}

TraceFile::~TraceFile() {
  Stop();
}

bool TraceFile::Open(std::string& reason) {
  bool notRegular = false;
  errno = 0;
  std::FILE* file = OpenRegular(path_, notRegular);
  if (file == nullptr) {
    // errno was cleared before the call, so a failure that sets none is reported as EIO.
    reason = notRegular ? path_ + ": " + notRegularWords_ : Reason(path_, errno != 0 ? errno : EIO);
    return false;
  }
  std::fseek(file, 0, SEEK_END);
  const long end = std::ftell(file);
  // size_ starts at the file's existing length, so lines appended by earlier runs count towards
  // the limit; a failed ftell (-1) counts as an empty file.
  size_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
  file_ = file;
  return true;
}

bool TraceFile::Start(const std::string& path, std::string& reason, std::uint64_t maxBytes) {
  // Stop comes first, so a restart on another path detaches the old sink and closes its file.
  Stop();
  path_ = path;
  maxBytes_ = maxBytes;
  if (!Open(reason)) return false;
  AttachLineSink(this);
  return true;
}

void TraceFile::Stop() {
  DetachLineSink(this);
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool TraceFile::Rotate(std::string& reason) {
  std::fclose(file_);
  file_ = nullptr;
  const std::string old = path_ + ".1";
#ifdef _WIN32
  // On Windows rename does not replace an existing target, so the older ".1" is removed first.
  std::remove(old.c_str());
#endif
  // On failure file_ is already null, so the caller's Fail stops a trace that writes nothing
  // further.
  if (std::rename(path_.c_str(), old.c_str()) != 0) {
    reason = Reason(old, errno);
    return false;
  }
  return Open(reason);
}

void TraceFile::Fail(const std::string& reason) {
  Stop();
  if (onFailure_) onFailure_(reason);
}

void TraceFile::OnLineEvent(const LineEvent& event) {
  if (!file_) return;
  std::string line = FormatTraceLine(event, portName_);
  line += '\n';
  // The size_ > 0 test writes a line longer than maxBytes into an empty file rather than rotating
  // for ever. Example: maxBytes 100, size_ 90 and a 20-byte line rotate first.
  if (maxBytes_ != 0 && size_ > 0 && size_ + line.size() > maxBytes_) {
    std::string reason;
    if (!Rotate(reason)) return Fail(reason);
  }
  errno = 0;
  // Every line is flushed as it is written; a short write and a failed flush both stop the trace.
  const bool written =
      std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fflush(file_) == 0;
  if (written) {
    size_ += line.size();
    return;
  }
  Fail(Reason(path_, errno != 0 ? errno : EIO));
}

}  // namespace trevalo
