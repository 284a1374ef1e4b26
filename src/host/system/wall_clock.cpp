/*
 * Turns one reading of the local time into a running clock by adding steady-clock time to it.
 */
#include "host/system/wall_clock.h"

#include <ctime>

namespace host {

namespace {

int64_t LocalMsOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1000 +
         now.tv_nsec / 1'000'000;
}

}  // namespace

WallClock::WallClock() : startMsOfDay_(LocalMsOfDay()), start_(std::chrono::steady_clock::now()) {}

int64_t WallClock::NowMs() const {
  const auto elapsed = std::chrono::steady_clock::now() - start_;
  // Does not wrap at midnight: a start at 23:59:59 gives 86401000 two seconds later.
  return startMsOfDay_ + std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

}  // namespace host
