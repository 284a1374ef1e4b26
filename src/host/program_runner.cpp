#include "host/program_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

#include "host/host_wait.h"
#include "host/signals.h"

namespace host {

namespace {

constexpr int kPollMs = 50;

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
[[noreturn]] void ExecChild(const std::string& path, bool takeTerminal, int reportFd) {
  setpgid(0, 0);
  if (takeTerminal) GiveTerminal(getpid());
  for (int number : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGTSTP})
    std::signal(number, SIG_DFL);
  char* const arguments[] = {const_cast<char*>(path.c_str()), nullptr};
  execv(path.c_str(), arguments);
  const int error = errno;
  [[maybe_unused]] const ssize_t written = write(reportFd, &error, sizeof error);
  _exit(127);
}

// True once the child has been reaped.
bool Reaped(pid_t child) {
  int status = 0;
  pid_t got;
  do {
    got = waitpid(child, &status, WNOHANG);
  } while (got < 0 && errno == EINTR);
  return got == child || (got < 0 && errno == ECHILD);
}

// Returns early when a signal arrives.
void Sleep(int timeoutMs) {
  WaitSet nothing;
  WaitOnce(nothing, timeoutMs);
}

bool ReapedWithin(pid_t child, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!Reaped(child)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Sleep(kPollMs);
  }
  return true;
}

// SIGHUP as a terminal's hang-up would send it, then SIGKILL for a group that stays.
void EndGroup(pid_t child) {
  killpg(child, SIGHUP);
  killpg(child, SIGCONT);
  if (ReapedWithin(child, kStopGraceMs)) return;
  killpg(child, SIGKILL);
  while (!Reaped(child))
    Sleep(kPollMs);
}

// The child's start: true when exec worked (the pipe closed without a report).
bool Started(int reportFd) {
  int error = 0;
  ssize_t got;
  do {
    got = read(reportFd, &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  return got <= 0;
}

}  // namespace

RunOutcome RunAndWait(const std::string& path) {
  // The child reports a failed exec through a pipe that a successful exec closes.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return RunOutcome::kNotStarted;
  const bool takeTerminal = DoorHasTheTerminal();
  const pid_t child = fork();
  if (child == 0) ExecChild(path, takeTerminal, report[1]);
  close(report[1]);
  if (child < 0) {
    close(report[0]);
    return RunOutcome::kNotStarted;
  }
  setpgid(child, child);
  RunOutcome outcome = Started(report[0]) ? RunOutcome::kEnded : RunOutcome::kNotStarted;
  close(report[0]);
  for (;;) {
    if (Reaped(child)) break;
    if (EndingSignalPending()) {
      EndGroup(child);
      outcome = RunOutcome::kStopped;
      break;
    }
    Sleep(kPollMs);
  }
  if (takeTerminal) GiveTerminal(getpgrp());
  return outcome;
}

}  // namespace host
