/*
 * Learns of one child's end through waitpid, sleeping meanwhile on a pidfd or, without one, on the
 * signal pipe. Ended reaps the child and remembers it, so a later call does not wait again for a
 * pid that is no longer this child's. EndsWithin alternates that check with single waits until the
 * deadline.
 */
#include "host/system/child_watch.h"

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/system/signals.h"
#include "host/system/steady_time.h"
#include "host/system/trace.h"

namespace host {

namespace {

int OpenPidfd(pid_t child) {
#ifdef SYS_pidfd_open
  // Close-on-exec by itself.
  return static_cast<int>(syscall(SYS_pidfd_open, child, 0));
#else
  return -1;
#endif
}

void TraceEnd(pid_t child, int status) {
  if (WIFEXITED(status))
    Trace("child ", child, " ended: exit code ", WEXITSTATUS(status));
  else
    Trace("child ", child, " ended by signal ", WTERMSIG(status), " (", strsignal(WTERMSIG(status)),
          ")");
}

}  // namespace

ChildWatch::ChildWatch(pid_t child) : child_(child), pidfd_(OpenPidfd(child)) {
  // Before the first look at the child, so that an end after it wakes the wait.
  if (pidfd_ < 0) WakeOnChildEnds();
}

ChildWatch::~ChildWatch() {
  if (pidfd_ >= 0) close(pidfd_);
}

bool ChildWatch::Ended() {
  if (ended_) return true;
  pid_t got;
  do {
    got = waitpid(child_, &status_, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == child_ && tracing) TraceEnd(child_, status_);
  // ECHILD means that no such child is left to wait for, which counts as ended too.
  ended_ = got == child_ || (got < 0 && errno == ECHILD);
  return ended_;
}

void ChildWatch::AddWait(WaitSet& set) const {
  // Without a pidfd this passes -1, which Add ignores.
  set.Add(pidfd_, POLLIN);
}

bool ChildWatch::EndsWithin(int timeoutMs) {
  const int64_t until = SteadyMs() + timeoutMs;
  while (!Ended()) {
    // A signal can cut a wait short, so the time left is worked out anew each round.
    const int64_t left = until - SteadyMs();
    if (timeoutMs >= 0 && left <= 0) return false;
    WaitSet set;
    AddWait(set);
    WaitOnce(set, timeoutMs < 0 ? -1 : static_cast<int>(left));
  }
  return true;
}

}  // namespace host
