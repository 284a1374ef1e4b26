#pragma once
// The end of a child, as the host's one wait learns of it: a pidfd that turns readable when the
// child ends, or, on a kernel without pidfds, SIGCHLD through the signal pipe. A wait for a child
// so sleeps until it ends, a signal comes or a real deadline runs out, never on a timer.
#include <sys/types.h>

#include "host/system/host_wait.h"

namespace host {

class ChildWatch {
 public:
  explicit ChildWatch(pid_t child);
  ~ChildWatch();
  ChildWatch(const ChildWatch&) = delete;
  ChildWatch& operator=(const ChildWatch&) = delete;

  pid_t child() const { return child_; }
  // Reaps the child if it has ended: true once it has. Its wait status is then status().
  bool Ended();
  int status() const { return status_; }
  // What the wait watches for the child's end (nothing with SIGCHLD: the signal pipe is in
  // every wait).
  void AddWait(WaitSet& set) const;
  // Whether the pass may have seen the end: the pidfd was ready, or without one any signal.
  bool MayHaveEnded(const WaitSet& set, bool signalled) const {
    return pidfd_ < 0 ? signalled : set.Ready(pidfd_) != 0;
  }
  // Waits for the end for at most timeoutMs (-1: no limit); a signal only wakes the wait.
  bool EndsWithin(int timeoutMs);

 private:
  pid_t child_;
  int pidfd_;
  bool ended_ = false;
  int status_ = 0;
};

}  // namespace host
