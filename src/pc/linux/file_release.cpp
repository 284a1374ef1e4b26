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
#include <utility>
#include <vector>

#include "pc/linux/descriptor_passing.h"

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

// The child: starts the grandchild, sends the door a pidfd of it and ends. The pidfd is made here,
// where the grandchild cannot have been reaped yet, so it names no other process.
[[noreturn]] void StartCloser(int fd, int report) {
  const pid_t self = getpid();
  const pid_t closer = fork();
  if (closer == 0) CloseAlone(fd, self);
  const int pidfd = closer > 0 ? static_cast<int>(syscall(SYS_pidfd_open, closer, 0)) : -1;
  if (pidfd >= 0) SendDescriptor(report, pidfd);
  _exit(0);
}

// The pidfd the child sent, kept for WaitForBackgroundCloses; none where the child sent none.
void WatchCloser(int report) {
  if (const int pidfd = ReceiveDescriptor(report); pidfd >= 0) closers.push_back(pidfd);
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

ClosingFile::ClosingFile(int fd) {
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
  // The child and its closer hold the file now, until after the child has ended; only where no
  // child started is this the last reference.
  close(fd);
  if (child < 0) {
    close(channel[0]);
    return;
  }
  child_ = child;
  report_ = channel[0];
}

ClosingFile::~ClosingFile() {
  Finish();
}

ClosingFile::ClosingFile(ClosingFile&& other) noexcept
    : child_(std::exchange(other.child_, 0)), report_(std::exchange(other.report_, -1)) {}

ClosingFile& ClosingFile::operator=(ClosingFile&& other) noexcept {
  if (this != &other) {
    Finish();
    child_ = std::exchange(other.child_, 0);
    report_ = std::exchange(other.report_, -1);
  }
  return *this;
}

void ClosingFile::Finish() {
  if (child_ == 0) return;
  WatchCloser(report_);
  close(std::exchange(report_, -1));
  Reap(std::exchange(child_, 0));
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
