#include "serial/posix/TermiosMapping.h"

#include <gtest/gtest.h>

namespace trevalo {
namespace {

struct TermiosCase {
  LineConfig config;
  speed_t speed;
  tcflag_t size;
  bool parity;
  bool odd;
  bool twoStops;
};

class TermiosForLine : public ::testing::TestWithParam<TermiosCase> {};

TEST_P(TermiosForLine, GivesRawAttributesWithTheLineFields) {
  const TermiosCase& c = GetParam();
  const auto t = TermiosFor(c.config);
  ASSERT_TRUE(t.has_value());

  EXPECT_EQ(cfgetispeed(&*t), c.speed);
  EXPECT_EQ(cfgetospeed(&*t), c.speed);
  EXPECT_EQ(t->c_cflag & CSIZE, c.size);
  EXPECT_EQ((t->c_cflag & PARENB) != 0, c.parity);
  EXPECT_EQ((t->c_cflag & PARODD) != 0, c.odd);
  EXPECT_EQ((t->c_cflag & CSTOPB) != 0, c.twoStops);

  // The same raw, flow-control-free line whatever the fields.
  EXPECT_EQ(t->c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD});
  EXPECT_EQ(t->c_cflag & (CRTSCTS | HUPCL), 0u);
  EXPECT_EQ(t->c_iflag & (INPCK | PARMRK), tcflag_t{INPCK | PARMRK});
  EXPECT_EQ(t->c_iflag &
                (IGNPAR | ISTRIP | IGNBRK | BRKINT | IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR),
            0u);
  EXPECT_EQ(t->c_oflag & OPOST, 0u);
  EXPECT_EQ(t->c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t->c_cc[VMIN], 1);
  EXPECT_EQ(t->c_cc[VTIME], 0);
  EXPECT_TRUE(InputIsMarked(*t));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TermiosForLine,
    ::testing::Values(TermiosCase{{4800, 8, 2, 0}, B4800, CS8, true, false, false},
                      TermiosCase{{9600, 8, 0, 0}, B9600, CS8, false, false, false},
                      TermiosCase{{1200, 7, 1, 2}, B1200, CS7, true, true, true},
                      TermiosCase{{2400, 7, 2, 2}, B2400, CS7, true, false, true},
                      TermiosCase{{9600, 7, 0, 0}, B9600, CS7, false, false, false},
                      TermiosCase{{4800, 8, 1, 0}, B4800, CS8, true, true, false},
                      TermiosCase{{115200, 6, 0, 2}, B115200, CS6, false, false, true},
                      TermiosCase{{300, 5, 0, 0}, B300, CS5, false, false, false}));

TEST(TermiosFor, RefusesWhatTheLineCannotTake) {
  const LineConfig refused[] = {
      {9600, 9, 0, 0},                                    // data bits
      {9600, 4, 0, 0}, {9600, 0, 0, 0}, {9600, 8, 3, 0},  // mark parity has no code here
      {9600, 8, 0, 1},                                    // one and a half stop bits
      {9600, 8, 0, 3}, {9601, 8, 0, 0},                   // no such speed
      {0, 8, 0, 0},
  };
  for (const LineConfig& config : refused) {
    EXPECT_FALSE(TermiosFor(config).has_value())
        << config.baudRate << " " << int{config.byteSize} << " " << int{config.parity} << " "
        << int{config.stopBits};
  }
}

TEST(SameLineSettings, SeesWhatADeviceForcedOnTheLine) {
  const termios wanted = *TermiosFor({4800, 7, 2, 0});
  EXPECT_TRUE(SameLineSettings(wanted, wanted));

  // What a pseudo-terminal makes of it: 8 data bits, no parity.
  termios forced = wanted;
  forced.c_cflag = (forced.c_cflag & ~(CSIZE | PARENB)) | CS8;
  EXPECT_FALSE(SameLineSettings(wanted, forced));

  termios slower = wanted;
  cfsetospeed(&slower, B1200);
  EXPECT_FALSE(SameLineSettings(wanted, slower));

  termios canonical = wanted;
  canonical.c_lflag |= ICANON;
  EXPECT_FALSE(SameLineSettings(wanted, canonical));

  termios unmarked = wanted;
  unmarked.c_iflag &= ~PARMRK;
  EXPECT_FALSE(SameLineSettings(wanted, unmarked));
  EXPECT_FALSE(InputIsMarked(unmarked));
}

}  // namespace
}  // namespace trevalo
