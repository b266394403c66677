#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include "settings/RegularFileRead.h"

namespace trevalo {
namespace {

RegularFileRead Unreadable(std::string problem) {
  RegularFileRead result;
  result.outcome = RegularFileRead::Outcome::kUnreadable;
  result.problem = std::move(problem);
  return result;
}

RegularFileRead FromErrno(int error) {
  if (error == ENOENT || error == ENOTDIR) return RegularFileRead{};
  return Unreadable(std::generic_category().message(error));
}

// Why a file of this kind and size is not read, or "" when it may be.
std::string Refusal(const struct stat& info, std::size_t maxBytes) {
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes) {
    return "larger than " + std::to_string(maxBytes) + " bytes";
  }
  return "";
}

}  // namespace

RegularFileRead ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  // A look before the open, so that a FIFO or a device is never opened at all (opening some
  // devices has effects of its own).
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return FromErrno(errno);
  if (std::string refusal = Refusal(info, maxBytes); !refusal.empty()) return Unreadable(refusal);

  // Without blocking, and checked again on what was opened: the name may have been pointed
  // elsewhere in between.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  RegularFileRead result;
  if (::fstat(fd, &info) != 0) {
    result = Unreadable(std::generic_category().message(errno));
  } else if (std::string refusal = Refusal(info, maxBytes); !refusal.empty()) {
    result = Unreadable(refusal);
  } else {
    result.outcome = RegularFileRead::Outcome::kRead;
    // One byte more than allowed shows a file that grew past the bound since fstat.
    std::string& bytes = result.bytes;
    bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t done = 0;
    for (;;) {
      if (done == bytes.size()) {
        if (bytes.size() > maxBytes) {
          result = Unreadable("larger than " + std::to_string(maxBytes) + " bytes");
          break;
        }
        bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
      }
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result = Unreadable(std::generic_category().message(errno));
        break;
      }
      if (n == 0) {
        bytes.resize(done);
        break;
      }
      done += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  return result;
}

}  // namespace trevalo
