#include "support/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace trevalo::test {

PseudoTerminal::PseudoTerminal() {
  termios raw;
  std::memset(&raw, 0, sizeof raw);
  cfmakeraw(&raw);
  raw.c_cflag |= CLOCAL | CREAD;
  raw.c_cc[VMIN] = 1;
  char name[256] = {};
  if (::openpty(&master_, &device_, name, &raw, nullptr) != 0) {
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  }
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(device_, F_SETFD, FD_CLOEXEC);
  path_ = name;
}

PseudoTerminal::~PseudoTerminal() {
  HangUp();
  if (device_ >= 0) ::close(device_);
}

void PseudoTerminal::Send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t k = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (k < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("pty write: ") + std::strerror(errno));
    }
    done += static_cast<std::size_t>(k);
  }
}

std::string PseudoTerminal::Receive(std::size_t count, std::chrono::milliseconds wait) {
  std::string out;
  const auto end = std::chrono::steady_clock::now() + wait;
  while (out.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[512];
    const ssize_t k = ::read(master_, buf, std::min(sizeof buf, count - out.size()));
    if (k <= 0) break;
    out.append(buf, static_cast<std::size_t>(k));
  }
  return out;
}

void PseudoTerminal::HangUp() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

}  // namespace trevalo::test
