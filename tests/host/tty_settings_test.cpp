/*
 * Checks how a numeric bit rate becomes a terminal speed, and when that speed reaches the device.
 * The table cases call SpeedFor directly, while the last test takes a HostLine on a
 * pseudo-terminal through SetRate, Open and Finish and reads the settings back.
 */
#include "host/tty_settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "host/host_line.h"
#include "host/line_test_support.h"

namespace host {
namespace {

struct RateCase {
  uint32_t bitsPerSecond;
  speed_t speed;
};

class StandardSpeed : public ::testing::TestWithParam<RateCase> {};

TEST_P(StandardSpeed, IsTheNearestAtOrBelowTheRate) {
  EXPECT_EQ(SpeedFor(GetParam().bitsPerSecond), GetParam().speed);
}

// A rate between two speeds takes the lower one: 299 gives B150, and 149 gives B110 even though
// termios also has a B134. At the ends, 0 gives B50 and 4,000,000 gives B1000000.
INSTANTIATE_TEST_SUITE_P(Rates, StandardSpeed,
                         ::testing::Values(RateCase{0, B50}, RateCase{149, B110},
                                           RateCase{150, B150}, RateCase{299, B150},
                                           RateCase{2400, B2400}, RateCase{38400, B38400},
                                           RateCase{115200, B115200}, RateCase{230399, B115200},
                                           RateCase{230400, B230400}, RateCase{460799, B230400},
                                           RateCase{4'000'000, B1000000}));

// The driver sets the rate before it raises DTR, which is when the line opens.
TEST(PtyRate, SetBeforeTheLineOpensIsAppliedWhenItOpens) {
  LineForm form;
  const int master = OpenPty(form);
  ASSERT_GE(master, 0);
  OpenContext context;
  HostLine line(form, "SCRIVLET_COM2", context);
  line.SetRate(2400);
  line.Open();
  // Settings belong to the terminal device and not to a descriptor, so this second one sees what
  // the line has set.
  const int probe = open(form.path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios settings{};
  ASSERT_EQ(tcgetattr(probe, &settings), 0);
  EXPECT_EQ(cfgetospeed(&settings), B2400);
  line.SetRate(19200);
  ASSERT_EQ(tcgetattr(probe, &settings), 0);
  EXPECT_EQ(cfgetospeed(&settings), B19200);
  line.Finish(0);
  close(probe);
  close(master);
}

}  // namespace
}  // namespace host
