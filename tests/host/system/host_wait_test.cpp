#include "host/system/host_wait.h"

#include <gtest/gtest.h>

#include <csignal>

#include "host/system/signals.h"

namespace host {
namespace {

// A signal ends the wait it came in, and only that one: the next wait sleeps again rather than
// find the signal's wake-up still there and spin.
TEST(HostWait, ASignalEndsOneWaitAndTheNextSleeps) {
  InstallSignalHandlers();
  std::raise(SIGHUP);
  WaitSet nothing;
  EXPECT_TRUE(WaitOnce(nothing, 5000));
  EXPECT_FALSE(WaitOnce(nothing, 0));
  EXPECT_TRUE(TakeHangup());
}

}  // namespace
}  // namespace host
