#pragma once
// Milliseconds of the monotonic clock, for the console's bounds in time.
#include <chrono>
#include <cstdint>

namespace console {

inline int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace console
