#include "host/system/program_runner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>
#include <vector>

#include "host/system/child_watch.h"
#include "host/system/host_wait.h"
#include "host/system/signals.h"
#include "host/system/trace.h"

namespace host {

namespace {

// A background group that sets the terminal's foreground is stopped by SIGTTOU unless it
// ignores it.
void GiveTerminal(pid_t group) {
  struct sigaction ignore {
  }, saved{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &saved);
  tcsetpgrp(STDIN_FILENO, group);
  sigaction(SIGTTOU, &saved, nullptr);
}

bool DoorHasTheTerminal() {
  return isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

// The program takes the terminal's foreground itself, before it can read it: keys typed there
// (Ctrl-C too) are then its own alone.
[[noreturn]] void ExecChild(const ProgramCall& call, bool takeTerminal, int reportFd) {
  setpgid(0, 0);
  if (takeTerminal) GiveTerminal(getpid());
  RestoreDefaultSignals();
  ExecProgram(call);
  const int error = errno;
  [[maybe_unused]] const ssize_t written = write(reportFd, &error, sizeof error);
  _exit(127);
}

// SIGHUP as a terminal's hang-up would send it, then SIGKILL for a group that stays.
void EndGroup(ChildWatch& watch) {
  Trace("child ", watch.child(), ": SIGHUP to its group, the door is asked to end");
  killpg(watch.child(), SIGHUP);
  killpg(watch.child(), SIGCONT);
  if (watch.EndsWithin(kStopGraceMs)) return;
  Trace("child ", watch.child(), ": SIGKILL to its group, still there ", kStopGraceMs,
        " ms after SIGHUP");
  killpg(watch.child(), SIGKILL);
  watch.EndsWithin(-1);
}

// The child's start: 0 when exec worked (the pipe closed without a report), else its errno.
int ExecError(int reportFd) {
  int error = 0;
  ssize_t got;
  do {
    got = read(reportFd, &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  return got > 0 ? error : 0;
}

}  // namespace

RunOutcome RunAndWait(const ProgramCall& call) {
  const std::string& path = call.path;
  // The child reports a failed exec through a pipe that a successful exec closes.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return RunOutcome::kNotStarted;
  const bool takeTerminal = DoorHasTheTerminal();
  const pid_t child = fork();
  if (child == 0) ExecChild(call, takeTerminal, report[1]);
  close(report[1]);
  if (child < 0) {
    close(report[0]);
    return RunOutcome::kNotStarted;
  }
  setpgid(child, child);
  ChildWatch watch(child);
  Trace("child ", child, " started: ", path);
  const int execError = ExecError(report[0]);
  close(report[0]);
  if (execError != 0) Trace("child ", child, " cannot run ", path, ": ", std::strerror(execError));
  RunOutcome outcome = execError == 0 ? RunOutcome::kEnded : RunOutcome::kNotStarted;
  // Each wake-up is the child's end or a signal.
  while (!watch.Ended()) {
    if (EndingSignalPending()) {
      EndGroup(watch);
      outcome = RunOutcome::kStopped;
      break;
    }
    WaitSet set;
    watch.AddWait(set);
    WaitOnce(set, -1);
  }
  if (takeTerminal) GiveTerminal(getpgrp());
  return outcome;
}

void ExecProgram(const ProgramCall& call) {
  std::vector<std::string> words = {call.path};
  std::istringstream tail(call.tail);
  for (std::string word; tail >> word;)
    words.push_back(word);
  std::vector<char*> arguments;
  for (std::string& word : words)
    arguments.push_back(word.data());
  arguments.push_back(nullptr);
  execv(call.path.c_str(), arguments.data());
}

}  // namespace host
