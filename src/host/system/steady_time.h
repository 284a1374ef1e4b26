#pragma once
// Milliseconds of the monotonic clock, for the host's bounds in time.
#include <chrono>
#include <cstdint>

namespace host {

inline int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace host
