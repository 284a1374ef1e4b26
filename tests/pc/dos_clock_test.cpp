// The DOS clock service as a waiting program uses it.
#include <gtest/gtest.h>

#include "pc/machine.h"
#include "support/door_test.h"

namespace {

class DosClockTest : public DoorTest {};

// A program that waits for a time by reading the clock again and again is idle: the PC lets the
// host wait meanwhile, and the time comes (the test's clock moves only while the host waits).
TEST_F(DosClockTest, AProgramThatWaitsOnTheClockGetsToItsTime) {
  host.SetTimeOfDay(12, 0, 0);
  uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
  for (int reads = 0; second < 2 && reads < 100'000; ++reads)
    pc::GetTime(hour, minute, second, hundredths);
  EXPECT_EQ(hour, 12);
  EXPECT_EQ(minute, 0);
  EXPECT_EQ(second, 2);
}

}  // namespace
