#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "settings/ReplaceFile.h"
#include "settings/TemporaryName.h"

namespace trevalo {
namespace {

std::atomic<unsigned> temporaryCounter{0};

// How long a write waits for another writer of the same file; one write takes milliseconds.
constexpr unsigned kLockWaitMs = 2000;

std::string NewTemporaryName(const std::string& target) {
  return TemporaryName(target, static_cast<std::uint64_t>(::getpid()), temporaryCounter++);
}

bool WriteAllAt(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A link is followed to its target, so that the link itself stays in place.
std::string ResolveTarget(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string target = resolved;
  std::free(resolved);
  return target;
}

// The old file's owner, group and permission bits on the new one; the owner first, since a
// change of owner clears the set-id bits.
bool TakeOwnerAndMode(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Rewrites the file where it stands: new text over the old from the start, then the rest cut
// off. A kill in between leaves the new text with a tail of the old, never an empty file.
bool RewriteInPlace(const std::string& target, const std::string& bytes) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (ok) ok = WriteAllAt(fd, bytes);
  if (ok) ok = ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, const std::string& bytes) {
  const std::string target = ResolveTarget(path);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  // rename() would replace a read-only file in a writable directory; the file's own
  // permission decides, as it does on Windows.
  if (exists && (!S_ISREG(old.st_mode) || ::access(target.c_str(), W_OK) != 0)) return false;

  const std::string temporary = NewTemporaryName(target);
  // Readable by its owner alone until it has the old file's owner and permission bits.
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
  if (fd < 0) {
    const bool refused = errno == EACCES || errno == EPERM;
    return exists && refused && RewriteInPlace(target, bytes);
  }
  bool ok = WriteAllAt(fd, bytes);
  if (ok && exists && !TakeOwnerAndMode(fd, old)) {
    // Another user's file: replaced by one of this user's own, it would lock its owner out.
    ::close(fd);
    ::unlink(temporary.c_str());
    return RewriteInPlace(target, bytes);
  }
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  // Make the rename itself durable; the new contents are already in place either way.
  const int dir = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void RemoveLeftoverTemporaries(const std::string& path) {
  const std::string target = ResolveTarget(path);
  const std::string directory = DirectoryOf(target);
  const std::string fileName = FileNameOf(target);
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::uint64_t owner = TemporaryOwner(entry->d_name, fileName, false);
    // This process's own files are in use by its other threads; a process that still runs
    // (or one this user may not signal) may be writing its own.
    if (owner == 0 || owner > 0x7FFFFFFF || owner == static_cast<std::uint64_t>(::getpid())) {
      continue;
    }
    if (::kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

FileUpdateLock::FileUpdateLock(const std::string& path) {
  // The directory is locked, not the file: the file is replaced by every write, so a lock on
  // it would be left behind on the old one.
  const int dir =
      ::open(DirectoryOf(ResolveTarget(path)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  // A holder that never lets go must not hang this program: after the bound it writes
  // without the lock.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
  while (::flock(dir, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= giveUp) {
      ::close(dir);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  fd_ = dir;
}

FileUpdateLock::~FileUpdateLock() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
}

bool FileUpdateLock::Held() const {
  return fd_ >= 0;
}

}  // namespace trevalo
