#pragma once
// Runs a program in the foreground and waits for it: the path itself, no shell in between, in a
// process group of its own that has the terminal while it runs.
#include <string>

namespace host {

enum class RunOutcome {
  kNotStarted,
  kEnded,
  // A signal asked the door to end: the program's group got SIGHUP, then SIGKILL after the
  // grace. The signal is left for the door to take.
  kStopped,
};

inline constexpr int kStopGraceMs = 2000;

RunOutcome RunAndWait(const std::string& path);

}  // namespace host
