#include "Transport.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Pseudo-terminal notes. The program closes and reopens its port on every settings change.
// When the last descriptor of a slave closes, the master reads EIO and polls POLLHUP without
// end until someone opens the slave again, so the simulator keeps a slave descriptor of its
// own: the master never sees a hang-up, and the line's settings survive between opens.
// The program marks the port exclusive (TIOCEXCL). On a real port the mark goes with the last
// close; on a pseudo-terminal it stays as long as the master lives, and a user without root
// could then not reopen it. Maintain() lifts the mark through the held descriptor; the
// program's flock still keeps a second program away.

namespace scalesim {
namespace {

std::string Errno(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

bool MakeRaw(int fd, const LineSettings* line) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return false;
  ::cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (line != nullptr) {
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= line->dataBits == 7 ? CS7 : CS8;
    if (line->parity != 'N') t.c_cflag |= PARENB;
    if (line->parity == 'O') t.c_cflag |= PARODD;
    if (line->stopBits == 2) t.c_cflag |= CSTOPB;
    speed_t speed = B9600;
    if (line->baud == 1200) speed = B1200;
    if (line->baud == 2400) speed = B2400;
    if (line->baud == 4800) speed = B4800;
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
  }
  return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

}  // namespace

Transport::~Transport() {
  if (heldSlave_ >= 0) ::close(heldSlave_);
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<Transport> Transport::OpenPseudoTerminal(std::string& error) {
  std::unique_ptr<Transport> t(new Transport);
  t->fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (t->fd_ < 0) {
    error = Errno("posix_openpt");
    return nullptr;
  }
  if (::grantpt(t->fd_) != 0 || ::unlockpt(t->fd_) != 0) {
    error = Errno("grantpt/unlockpt");
    return nullptr;
  }
  char name[128];
  if (::ptsname_r(t->fd_, name, sizeof name) != 0) {
    error = Errno("ptsname_r");
    return nullptr;
  }
  t->path_ = name;
  t->heldSlave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (t->heldSlave_ < 0) {
    error = Errno(name);
    return nullptr;
  }
  if (!MakeRaw(t->heldSlave_, nullptr)) {
    error = Errno("tcsetattr");
    return nullptr;
  }
  return t;
}

std::unique_ptr<Transport> Transport::OpenDevice(const std::string& path, const LineSettings& line,
                                                 std::string& error) {
  std::unique_ptr<Transport> t(new Transport);
  t->path_ = path;
  t->fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (t->fd_ < 0) {
    error = Errno(path.c_str());
    return nullptr;
  }
  if (!MakeRaw(t->fd_, &line)) {
    error = Errno("tcsetattr");
    return nullptr;
  }
  return t;
}

std::string Transport::ReadAvailable() {
  std::string received;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      received.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EAGAIN: nothing more; EIO: a device hung up, nothing to read
  }
  return received;
}

void Transport::Write(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + sent, bytes.size() - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // The line takes no more: nobody reads it (the program has the port closed). Bytes kept
      // back would reach the program after it reopens and show it stale readings, so they are
      // lost here, as on a real line with nobody listening.
      return;
    }
  }
}

void Transport::Maintain() {
  if (heldSlave_ >= 0) ::ioctl(heldSlave_, TIOCNXCL);
}

}  // namespace scalesim
