/*
 * Calls back with a test's name when that test stays armed past its limit. Arm and Disarm change
 * the name and deadline under the mutex and wake the watcher thread, which sleeps until there is
 * something to time or the deadline passes. A gtest listener, added during static initialisation,
 * arms the watchdog around each test with a callback that ends the process.
 */
#include "support/test_watchdog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

TestWatchdog::TestWatchdog(std::chrono::milliseconds limit, OnHang onHang)
    : limit_(limit), onHang_(std::move(onHang)), watcher_([this] { Watch(); }) {}

TestWatchdog::~TestWatchdog() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_one();
  watcher_.join();
}

void TestWatchdog::Arm(const std::string& testName) {
  {
    std::lock_guard lock(mutex_);
    testName_ = testName;
    deadline_ = std::chrono::steady_clock::now() + limit_;
  }
  changed_.notify_one();
}

void TestWatchdog::Disarm() {
  {
    std::lock_guard lock(mutex_);
    testName_.clear();
  }
  changed_.notify_one();
}

void TestWatchdog::Watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (testName_.empty()) {
      changed_.wait(lock);
    } else if (std::chrono::steady_clock::now() < deadline_) {
      // An early wake-up is harmless, because the loop looks at the name, the deadline and the
      // stop flag again.
      changed_.wait_until(lock, deadline_);
    } else {
      const std::string hung = std::move(testName_);
      testName_.clear();
      // The name is cleared first, so one hang is reported once; the lock is released so that the
      // callback can call Arm or Disarm without deadlock.
      lock.unlock();
      onHang_(hung);
      lock.lock();
    }
  }
}

namespace {

constexpr std::chrono::seconds kTestLimit{90};  // below ctest's limit, so that this one speaks

// Names the test and ends the test program; the doors its tests started end with it.
void EndTheTestProgram(const std::string& testName) {
  std::fprintf(stderr, "\n%s did not end within %lld s; ending the test program\n",
               testName.c_str(), static_cast<long long>(kTestLimit.count()));
  std::fflush(stderr);
  // Leaves without running destructors or exit handlers, which could wait on the hung test.
  _exit(1);
}

class WatchdogListener : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo& test) override {
    watchdog_.Arm(std::string(test.test_suite_name()) + "." + test.name());
  }
  void OnTestEnd(const ::testing::TestInfo&) override { watchdog_.Disarm(); }

 private:
  TestWatchdog watchdog_{kTestLimit, EndTheTestProgram};
};

const bool kWatchdogInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new WatchdogListener);
  return true;
}();

}  // namespace
