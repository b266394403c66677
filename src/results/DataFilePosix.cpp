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
  if (length == 0) return true;
  ssize_t written;
  do {
    written = ::write(fd_, bytes, length);
  } while (written < 0 && errno == EINTR);
  return written >= 0;
}

}  // namespace trevalo
