#include "serial/posix/LockFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace trevalo {
namespace {

std::vector<std::string>& Directories() {
  static std::vector<std::string> directories;
  return directories;
}

std::vector<std::string> DirectoriesInUse() {
  if (!Directories().empty()) return Directories();
  if (const char* chosen = std::getenv(kLockDirVariable); chosen != nullptr && *chosen != 0) {
    return {chosen};
  }
  return {"/var/lock", "/run/lock"};
}

bool toldNoLockDirectory = false;

void TellNoLockDirectory(const std::string& why) {
  if (toldNoLockDirectory) return;
  toldNoLockDirectory = true;
  std::fprintf(stderr, "Trevalo1401: no lock file for the serial port (%s); going on without\n",
               why.c_str());
}

std::string Resolved(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string resolved = real;
  std::free(real);
  return resolved;
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The process id a lock file holds: ASCII decimal, perhaps padded with blanks. Nothing when the
// file is gone; 0 when it holds no number.
std::optional<long> ReadHolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    return 0;
  }
  char text[32] = {};
  const ssize_t k = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (k <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  if (end == text || pid <= 0 || pid > INT_MAX) return 0;
  return pid;
}

bool IsRunning(long pid) {
  // EPERM: the process exists but belongs to another user.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Writes this process's id into a fresh file of dir and links it under the lock's name, so
// that no reader ever sees a lock file without its number. Returns 0 or the errno of the step
// that failed (EEXIST: the lock file is there).
int CreateLock(const std::string& dir, const std::string& lockPath) {
  std::string temp = dir + "/LTMP.XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return errno;
  char text[16];
  const int length = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(::getpid()));
  const bool written = ::fchmod(fd, 0644) == 0 && ::write(fd, text, length) == length;
  const int writeError = errno;
  ::close(fd);
  if (!written) {
    ::unlink(temp.c_str());
    return writeError;
  }
  const int rc = ::link(temp.c_str(), lockPath.c_str());
  const int linkError = errno;
  ::unlink(temp.c_str());
  return rc == 0 ? 0 : linkError;
}

}  // namespace

void SetLockDirectories(std::vector<std::string> directories) {
  Directories() = std::move(directories);
  toldNoLockDirectory = false;
}

std::string LockFileNameFor(const std::string& devicePath) {
  std::string name = Resolved(devicePath);
  static const std::string kDev = "/dev/";
  if (name.compare(0, kDev.size(), kDev) == 0) {
    name.erase(0, kDev.size());
  } else if (const auto slash = name.rfind('/'); slash != std::string::npos) {
    name.erase(0, slash + 1);
  }
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return "LCK.." + name;
}

DeviceLockFile::Result DeviceLockFile::Acquire(const std::string& devicePath) {
  Release();
  const std::string name = LockFileNameFor(devicePath);
  std::string refused;
  for (const std::string& dir : DirectoriesInUse()) {
    if (!IsDirectory(dir)) continue;
    const std::string lockPath = dir + "/" + name;
    // A few rounds: a stale lock removed here may be taken by another program meanwhile.
    for (int round = 0; round < 5; ++round) {
      const int error = CreateLock(dir, lockPath);
      if (error == 0) {
        // Another program that removed the same stale lock may have replaced ours.
        const auto holder = ReadHolder(lockPath);
        if (holder && *holder == ::getpid()) {
          path_ = lockPath;
          return Result::kTaken;
        }
        continue;
      }
      if (error != EEXIST) {
        refused = dir + ": " + std::strerror(error);
        break;
      }
      const auto holder = ReadHolder(lockPath);
      if (!holder) continue;  // gone meanwhile
      if (*holder == ::getpid()) {
        // Left by this process (a port not closed the orderly way): it is ours.
        path_ = lockPath;
        return Result::kTaken;
      }
      if (*holder > 0 && IsRunning(*holder)) return Result::kBusy;
      // Stale: its process has ended, or it holds no process id at all.
      ::unlink(lockPath.c_str());
    }
    if (refused.empty()) return Result::kBusy;  // kept changing hands: someone else is at it
  }
  TellNoLockDirectory(refused.empty() ? "no lock directory" : refused);
  return Result::kNotLocked;
}

long LockHolder(const std::string& devicePath) {
  const std::string name = LockFileNameFor(devicePath);
  for (const std::string& dir : DirectoriesInUse()) {
    const auto holder = ReadHolder(dir + "/" + name);
    if (holder && *holder > 0 && IsRunning(*holder)) return *holder;
  }
  return 0;
}

void DeviceLockFile::Release() {
  if (path_.empty()) return;
  const auto holder = ReadHolder(path_);
  if (holder && *holder == ::getpid()) ::unlink(path_.c_str());
  path_.clear();
}

}  // namespace trevalo
