/*
 * Builds raw termios attributes from a LineConfig and checks a device's read-back against them.
 * TermiosFor builds the attributes, and SameLineSettings compares only the flags that matter to
 * them. InputIsMarked tells the reader whether PARMRK escapes will appear in the byte stream.
 */
#include "serial/posix/TermiosMapping.h"

#include <cstring>

namespace trevalo {

std::optional<speed_t> SpeedFor(std::uint32_t baudRate) {
  switch (baudRate) {
    case 110:
      return B110;
    case 300:
      return B300;
    case 600:
      return B600;
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      // A rate not listed here gives nullopt, which TermiosFor passes on as a setting the line
      // cannot take.
      return std::nullopt;
  }
}

std::optional<termios> TermiosFor(const LineConfig& config) {
  const auto speed = SpeedFor(config.baudRate);
  if (!speed) return std::nullopt;

  tcflag_t size = 0;
  switch (config.byteSize) {
    case 5:
      size = CS5;
      break;
    case 6:
      size = CS6;
      break;
    case 7:
      size = CS7;
      break;
    case 8:
      size = CS8;
      break;
    default:
      return std::nullopt;
  }
  // By the flags set below, parity 1 is odd (PARENB | PARODD) and 2 is even (PARENB alone); stop
  // bits 2 sets CSTOPB, and 0 leaves it clear.
  if (config.parity > 2) return std::nullopt;
  if (config.stopBits != 0 && config.stopBits != 2) return std::nullopt;

  termios t;
  // Zeroing first leaves every field cfmakeraw does not set at a known value.
  std::memset(&t, 0, sizeof t);
  cfmakeraw(&t);
  // Framing errors are only marked with INPCK on; IGNPAR, ISTRIP and IGNBRK stay off so that
  // bad bytes and breaks reach us as 0xFF 0x00 <byte>.
  t.c_iflag |= INPCK | PARMRK;
  t.c_iflag &= ~(IGNPAR | ISTRIP | IGNBRK | BRKINT | IXON | IXOFF | IXANY);
  // CLOCAL makes the modem status lines ignored, and with HUPCL clear, closing the device does not
  // lower the modem control lines.
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
  t.c_cflag |= size | CLOCAL | CREAD;
  if (config.parity != 0) t.c_cflag |= PARENB;
  if (config.parity == 1) t.c_cflag |= PARODD;
  if (config.stopBits == 2) t.c_cflag |= CSTOPB;
  // VMIN 1 with VTIME 0 lets a read return as soon as one byte is there, with no inter-byte timer;
  // waiting is left to poll().
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, *speed);
  cfsetospeed(&t, *speed);
  return t;
}

bool SameLineSettings(const termios& wanted, const termios& actual) {
  // Only the bits that TermiosFor and cfmakeraw decide are compared, so other flags a driver keeps
  // do not count as a refusal.
  constexpr tcflag_t kCflag = CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CLOCAL | CREAD;
  constexpr tcflag_t kIflag =
      INPCK | PARMRK | IGNPAR | ISTRIP | IGNBRK | BRKINT | IXON | IXOFF | INLCR | IGNCR | ICRNL;
  constexpr tcflag_t kLflag = ICANON | ECHO | ISIG | IEXTEN;
  return (wanted.c_cflag & kCflag) == (actual.c_cflag & kCflag) &&
         (wanted.c_iflag & kIflag) == (actual.c_iflag & kIflag) &&
         (wanted.c_lflag & kLflag) == (actual.c_lflag & kLflag) &&
         (wanted.c_oflag & OPOST) == (actual.c_oflag & OPOST) &&
         wanted.c_cc[VMIN] == actual.c_cc[VMIN] && wanted.c_cc[VTIME] == actual.c_cc[VTIME] &&
         cfgetispeed(&wanted) == cfgetispeed(&actual) &&
         cfgetospeed(&wanted) == cfgetospeed(&actual);
}

bool InputIsMarked(const termios& attributes) {
  // With ISTRIP set, a received 0xFF is not doubled, so marks could not be told from data; only
  // PARMRK without ISTRIP gives escapes a decoder can split.
  return (attributes.c_iflag & PARMRK) != 0 && (attributes.c_iflag & ISTRIP) == 0;
}

}  // namespace trevalo
