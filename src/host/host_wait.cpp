/*
 * Merges what callers watch into one poll that a signal also wakes; Ready then reads the results,
 * while PollNow looks at a single descriptor without waiting.
 */
#include "host/host_wait.h"

#include <algorithm>

#include "host/signals.h"

namespace host {

void WaitSet::Add(int fd, short events) {
  if (fd < 0) return;
  const auto found =
      std::find_if(fds_.begin(), fds_.end(), [fd](const pollfd& entry) { return entry.fd == fd; });
  // One entry per descriptor: POLLIN, then POLLOUT for the same fd, waits for both.
  if (found != fds_.end())
    found->events = static_cast<short>(found->events | events);
  else
    fds_.push_back({fd, events, 0});
}

short WaitSet::Ready(int fd) const {
  if (fd < 0) return 0;
  const auto found =
      std::find_if(fds_.begin(), fds_.end(), [fd](const pollfd& entry) { return entry.fd == fd; });
  return found == fds_.end() ? 0 : found->revents;
}

namespace {

// The host's only poll.
void Poll(std::vector<pollfd>& fds, int timeoutMs) {
  // A poll that fails, as on EINTR, may leave revents unwritten; zeroed, they read as nothing
  // ready.
  for (pollfd& entry : fds)
    entry.revents = 0;
  poll(fds.data(), fds.size(), timeoutMs);
}

}  // namespace

bool WaitOnce(WaitSet& set, int timeoutMs) {
  // Goes in last, so back() finds it and pop_back() leaves the callers' entries.
  set.fds_.push_back({SignalWakeFd(), POLLIN, 0});
  Poll(set.fds_, timeoutMs);
  const bool signalled = set.fds_.back().revents != 0;
  set.fds_.pop_back();
  // The flags keep what came; the pipe only wakes.
  if (signalled) TakeWakeUps();
  return signalled;
}

short PollNow(int fd, short events) {
  std::vector<pollfd> fds = {{fd, events, 0}};
  Poll(fds, 0);
  return fds.front().revents;
}

}  // namespace host
