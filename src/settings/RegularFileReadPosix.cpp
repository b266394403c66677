#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "settings/BoundedRead.h"
#include "settings/RegularFileRead.h"

namespace trevalo {
namespace {

RegularFileRead FromErrno(int error) {
  if (error == ENOENT || error == ENOTDIR) return RegularFileRead{};
  return UnreadableFile(std::generic_category().message(error));
}

// Why a file of this kind and size is not read, or "" when it may be.
std::string Refusal(const struct stat& info, std::size_t maxBytes) {
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes) {
    return TooLargeProblem(maxBytes);
  }
  return "";
}

}  // namespace

RegularFileRead ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  // A look before the open, so that a FIFO or a device is never opened at all (opening some
  // devices has effects of its own).
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return FromErrno(errno);
  if (std::string refusal = Refusal(info, maxBytes); !refusal.empty()) {
    return UnreadableFile(refusal);
  }

  // Without blocking, and checked again on what was opened: the name may have been pointed
  // elsewhere in between.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  RegularFileRead result;
  if (::fstat(fd, &info) != 0) {
    result = UnreadableFile(std::generic_category().message(errno));
  } else if (std::string refusal = Refusal(info, maxBytes); !refusal.empty()) {
    result = UnreadableFile(refusal);
  } else {
    result = ReadToEnd(static_cast<std::size_t>(info.st_size), maxBytes,
                       [fd](char* dest, std::size_t room, RegularFileRead& failure) {
                         for (;;) {
                           const ssize_t n = ::read(fd, dest, room);
                           if (n < 0 && errno == EINTR) continue;
                           if (n < 0)
                             failure = UnreadableFile(std::generic_category().message(errno));
                           return static_cast<long long>(n);
                         }
                       });
  }
  ::close(fd);
  return result;
}

}  // namespace trevalo
