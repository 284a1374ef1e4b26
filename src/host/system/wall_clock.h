#pragma once
// The DOS time of day: the local time at start-up plus the monotonic time since, so that a
// change of the system clock or of daylight saving time never moves a session's clock.
#include <chrono>
#include <cstdint>

namespace host {

class WallClock {
 public:
  WallClock();
  // Milliseconds since the local midnight of the start day.
  int64_t NowMs() const;

 private:
  int64_t startMsOfDay_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace host
