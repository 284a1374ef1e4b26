#pragma once
// The host's one wait. Whatever the host watches (the caller's lines, a listening socket, the
// sysop's terminal, the consoles) goes into a WaitSet for one pass; WaitOnce blocks until one of
// them is ready, a signal arrives or the timeout runs out. It is the only place the host blocks,
// so a new kind of descriptor is one more entry in a set.
#include <poll.h>

#include <cstddef>
#include <vector>

namespace host {

class WaitSet {
 public:
  // Watches fd for events in this pass (merged with what the set already watches on it);
  // a negative fd is left out.
  void Add(int fd, short events);
  // What the pass found on fd: its revents, 0 when it was not watched or nothing came.
  short Ready(int fd) const;
  bool HungUp(int fd) const { return Ready(fd) & (POLLHUP | POLLERR | POLLNVAL); }
  bool Watches(int fd) const { return IndexOf(fd) < fds_.size(); }
  void Clear() { fds_.clear(); }

 private:
  friend bool WaitOnce(WaitSet& set, int timeoutMs);
  // Where fd stands in the set; the set's size when it is not there.
  std::size_t IndexOf(int fd) const;
  std::vector<pollfd> fds_;
};

// Waits for the set, or a signal, for at most timeoutMs (-1: no limit, 0: only looks). True when
// a signal arrived; the signal flags say which (host/signals.h).
bool WaitOnce(WaitSet& set, int timeoutMs);

// What fd shows now, without waiting: a hang-up, room to write.
short PollNow(int fd, short events);

}  // namespace host
