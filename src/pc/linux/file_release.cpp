#include "pc/file_release.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace pc {

namespace {

// Pidfds of the processes that close descriptors handed over, until a wait has seen them end.
std::vector<int> closers;

void CloseAllBut(int kept) {
  if (kept > 0 && close_range(0, static_cast<unsigned>(kept) - 1, 0) == 0 &&
      close_range(static_cast<unsigned>(kept) + 1, ~0U, 0) == 0)
    return;
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);  // a kernel without close_range: each one in turn
  for (rlim_t fd = 0; fd < limit.rlim_cur; ++fd)
    if (static_cast<int>(fd) != kept) close(static_cast<int>(fd));
}

// Until the parent has ended: the door has let the file go before it, so the closer's reference
// is the file's last one then.
void WaitForTheEndOf(pid_t parent) {
  sigset_t ended;
  sigemptyset(&ended);
  sigaddset(&ended, SIGUSR1);  // blocked, as every signal is here
  prctl(PR_SET_PDEATHSIG, SIGUSR1);
  if (getppid() != parent) return;  // ended before the signal was asked for
  while (sigwaitinfo(&ended, nullptr) < 0 && errno == EINTR) {
  }
}

// The grandchild: only what is safe after a fork of a process that may have threads.
[[noreturn]] void CloseAlone(int fd, pid_t parent) {
  setsid();  // apart from the caller's terminal and the door's process group
  CloseAllBut(fd);
  WaitForTheEndOf(parent);
  close(fd);
  _exit(0);
}

// The child: starts the grandchild, reports its number and ends once the door has let the file
// go and has a pidfd of the grandchild. Until this process ends the grandchild is not reaped, so
// its number cannot name another.
[[noreturn]] void StartCloser(int fd, int report) {
  const pid_t self = getpid();
  const pid_t closer = fork();
  if (closer == 0) CloseAlone(fd, self);
  if (closer > 0 && write(report, &closer, sizeof closer) == sizeof closer) {
    char ignored;
    while (read(report, &ignored, 1) < 0 && errno == EINTR) {
    }
  }
  _exit(0);
}

void WatchCloser(int report) {
  pid_t closer = 0;
  ssize_t got;
  while ((got = read(report, &closer, sizeof closer)) < 0 && errno == EINTR) {
  }
  if (got != sizeof closer) return;
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, closer, 0));
  if (pidfd >= 0) closers.push_back(pidfd);
}

void Reap(pid_t child) {
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Started with every signal blocked: the door's handlers never run in the two processes.
pid_t ForkWithSignalsBlocked() {
  sigset_t all, saved;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &saved);
  const pid_t child = fork();
  if (child != 0) pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return child;
}

}  // namespace

void CloseInBackground(int fd) {
  int channel[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
    close(fd);
    return;
  }
  const pid_t child = ForkWithSignalsBlocked();
  if (child == 0) {
    close(channel[0]);
    StartCloser(fd, channel[1]);
  }
  close(channel[1]);
  if (child > 0) WatchCloser(channel[0]);
  close(fd);          // before the child ends: the last reference only where no closer started
  close(channel[0]);  // the child's sign to end
  if (child > 0) Reap(child);
}

void WaitForBackgroundCloses() {
  for (const int pidfd : closers) {
    pollfd end{pidfd, POLLIN, 0};
    while (poll(&end, 1, -1) < 0 && errno == EINTR) {
    }
    close(pidfd);
  }
  closers.clear();
}

}  // namespace pc
