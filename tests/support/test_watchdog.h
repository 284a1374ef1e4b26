#pragma once
// A time limit of each test's own: a test that hangs is named when its limit runs out, so that a
// run of the whole test program does not just stop somewhere.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class TestWatchdog {
 public:
  using OnHang = std::function<void(const std::string& testName)>;
  TestWatchdog(std::chrono::milliseconds limit, OnHang onHang);
  ~TestWatchdog();
  TestWatchdog(const TestWatchdog&) = delete;
  TestWatchdog& operator=(const TestWatchdog&) = delete;

  // A test begins: its limit starts now.
  void Arm(const std::string& testName);
  void Disarm();

 private:
  void Watch();

  const std::chrono::milliseconds limit_;
  const OnHang onHang_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string testName_;  // empty while no test runs
  std::chrono::steady_clock::time_point deadline_;
  bool stopping_ = false;
  std::thread watcher_;
};
