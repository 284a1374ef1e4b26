/*
 * Checks that SpeedFor turns a rate in bits per second into the nearest termios speed constant at
 * or below it, with B50 as the floor.
 */
#include "host/line/tty_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

struct RateCase {
  uint32_t bitsPerSecond;
  speed_t speed;
};
void PrintTo(const RateCase& c, std::ostream* os) {
  *os << c.bitsPerSecond << " bits per second";
}

class StandardSpeed : public ::testing::TestWithParam<RateCase> {};

TEST_P(StandardSpeed, IsTheNearestAtOrBelowTheRate) {
  EXPECT_EQ(SpeedFor(GetParam().bitsPerSecond), GetParam().speed);
}

// A rate just short of a step falls to the one below: 149 gives B110, 150 gives B150. Zero gives
// B50 rather than B0, which in termios means hang up, and 4000000 is held to B1000000.
INSTANTIATE_TEST_SUITE_P(Rates, StandardSpeed,
                         ::testing::Values(RateCase{0, B50}, RateCase{149, B110},
                                           RateCase{150, B150}, RateCase{299, B150},
                                           RateCase{2400, B2400}, RateCase{38400, B38400},
                                           RateCase{115200, B115200}, RateCase{230399, B115200},
                                           RateCase{230400, B230400}, RateCase{460799, B230400},
                                           RateCase{4'000'000, B1000000}),
                         [](const ::testing::TestParamInfo<RateCase>& info) {
                           return "At" + std::to_string(info.param.bitsPerSecond);
                         });

}  // namespace
}  // namespace host
