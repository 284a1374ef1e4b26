/*
 * Gathers descriptors and sleeps in poll until one is ready, a signal comes or the time is up.
 * WaitOnce leaves the results in the set for Ready to look up; Add merges the events of a repeated
 * descriptor into one entry.
 */
#include "host/system/host_wait.h"

#include <algorithm>

#include "host/system/signals.h"

namespace host {

std::size_t WaitSet::IndexOf(int fd) const {
  return static_cast<std::size_t>(
      std::find_if(fds_.begin(), fds_.end(), [fd](const pollfd& entry) { return entry.fd == fd; }) -
      fds_.begin());
}

void WaitSet::Add(int fd, short events) {
  if (fd < 0) return;
  const std::size_t index = IndexOf(fd);
  if (index < fds_.size())
    fds_[index].events = static_cast<short>(fds_[index].events | events);
  else
    fds_.push_back({fd, events, 0});
}

short WaitSet::Ready(int fd) const {
  const std::size_t index = IndexOf(fd);
  return index < fds_.size() ? fds_[index].revents : 0;
}

namespace {

// The host's only poll.
void Poll(std::vector<pollfd>& fds, int timeoutMs) {
  // A poll that a signal interrupts may report nothing, so the results of an earlier wait must not
  // remain.
  for (pollfd& entry : fds)
    entry.revents = 0;
  poll(fds.data(), fds.size(), timeoutMs);
}

}  // namespace

bool WaitOnce(WaitSet& set, int timeoutMs) {
  // The signal pipe joins for this one poll and is taken out again below.
  set.fds_.push_back({SignalWakeFd(), POLLIN, 0});
  Poll(set.fds_, timeoutMs);
  const bool signalled = set.fds_.back().revents != 0;
  set.fds_.pop_back();
  // The flags keep what came; the pipe only wakes.
  if (signalled) DrainWakeUps();
  return signalled;
}

short PollNow(int fd, short events) {
  std::vector<pollfd> fds = {{fd, events, 0}};
  Poll(fds, 0);
  return fds.front().revents;
}

}  // namespace host
