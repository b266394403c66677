#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "results/DataFile.h"

namespace trevalo {

DataFile::~DataFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool DataFile::OpenAlways(const std::string& path) {
  if (path.empty()) return false;
  fd_ = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  // No sharing: another holder of the lock makes the open fail, as on Windows.
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

bool DataFile::Append(const char* bytes, std::size_t length) {
  if (fd_ < 0) return false;
  // One write() carries the whole record. Should the kernel take only part of it (a full disk,
  // a file size limit), the rest follows, and a record that cannot be finished is a failed
  // write rather than a short record reported as written.
  while (length > 0) {
    const ssize_t written = ::write(fd_, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) return false;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace trevalo
