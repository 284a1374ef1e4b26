#pragma once
// Runs a program in the foreground and waits for it: the path itself, no shell in between, in a
// process group of its own that has the terminal while it runs.
#include <string>
#include <vector>

namespace host {

// A program and its command tail, as DOS runs one: the tail's blank-separated words are its
// arguments, given to it as they stand (no shell reads them).
struct ProgramCall {
  ProgramCall(std::string programPath, std::string commandTail = "")
      : path(std::move(programPath)), tail(std::move(commandTail)) {}
  std::string path;
  std::string tail;
};

// In a child: becomes the program; returns only when it cannot be run (errno says why).
void ExecProgram(const ProgramCall& call);

enum class RunOutcome {
  kNotStarted,
  kEnded,
  // A signal asked the door to end: the program's group got SIGHUP, then SIGKILL after the
  // grace. The signal is left for the door to take.
  kStopped,
};

inline constexpr int kStopGraceMs = 2000;

RunOutcome RunAndWait(const ProgramCall& call);

}  // namespace host
