#include <fcntl.h>
#include <signal.h>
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
  // The lock taken at the open keeps other copies of the program away, so the length read here
  // is where this record starts and nobody else's record follows it.
  struct stat before {};
  if (::fstat(fd_, &before) != 0) return false;
  // One write() carries the whole record. Should the kernel take only part of it (a full disk,
  // a file size limit), the rest follows; a record that cannot be finished is cut off again, so
  // the next record does not run on from a half line.
  while (length > 0) {
    const ssize_t written = ::write(fd_, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // The cut-back may itself fail (the disk is gone); the record is reported failed anyway.
      while (::ftruncate(fd_, before.st_size) != 0 && errno == EINTR) {
      }
      return false;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

void KeepRunningPastFileSizeLimit() {
  // A write past the size limit then fails with EFBIG, which the writers report, instead of the
  // signal ending the program with half a record written and its settings unsaved.
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace trevalo
