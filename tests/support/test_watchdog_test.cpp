/*
 * Checks with a real 20 ms limit that the watchdog names a test left armed and stays silent about
 * one disarmed in time. The callback runs on the watcher thread, and a promise carries the name
 * back to the test.
 */
#include "support/test_watchdog.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;

// What the watchdog named, once it has named something.
class HangRecorder {
 public:
  TestWatchdog::OnHang Callback() {
    return [this](const std::string& name) { named_.set_value(name); };
  }
  std::optional<std::string> Named(std::chrono::milliseconds within) {
    if (future_.wait_for(within) != std::future_status::ready) return std::nullopt;
    return future_.get();
  }

 private:
  std::promise<std::string> named_;
  std::future<std::string> future_ = named_.get_future();
};

TEST(TestWatchdog, NamesTheTestThatOutlivesItsLimit) {
  // Declared before the watchdog, so it is destroyed after the watcher thread has been joined.
  HangRecorder recorder;
  TestWatchdog watchdog(20ms, recorder.Callback());
  watchdog.Arm("Suite.Fine");
  watchdog.Disarm();
  watchdog.Arm("Suite.Hangs");
  // The 10 s is just an upper bound; the wait ends as soon as the name arrives.
  EXPECT_EQ(recorder.Named(10s), "Suite.Hangs");
}

TEST(TestWatchdog, NamesNoTestThatEndedInTime) {
  HangRecorder recorder;
  TestWatchdog watchdog(20ms, recorder.Callback());
  watchdog.Arm("Suite.Quick");
  watchdog.Disarm();
  EXPECT_EQ(recorder.Named(200ms), std::nullopt);
}

}  // namespace
