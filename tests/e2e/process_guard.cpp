#include "e2e/process_guard.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace e2e {

namespace {

constexpr int kWatched = 3;

// In the guard: a byte on the pipe stands it down; the pipe's end without one means the test
// program is gone.
[[noreturn]] void Guard(int group, std::vector<char*> cleanup) {
  char byte;
  ssize_t got;
  do {
    got = read(kWatched, &byte, 1);
  } while (got < 0 && errno == EINTR);
  if (got == 1) _exit(0);
  kill(-group, SIGKILL);
  if (cleanup.size() > 1) execvp(cleanup[0], cleanup.data());
  _exit(0);
}

}  // namespace

ProcessGuard::ProcessGuard(int group, const std::vector<std::string>& cleanup) {
  std::vector<char*> argv;
  for (const std::string& word : cleanup)
    argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  int watched[2];
  if (pipe2(watched, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // A session of its own: a Ctrl-C meant for the test program must not end its guard. It
    // holds none of the test's descriptors, so nothing waits on it for the test's output.
    setsid();
    const int devNull = open("/dev/null", O_RDWR);
    dup2(watched[0], kWatched);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
      dup2(devNull, fd);
    close_range(kWatched + 1, ~0U, 0);
    Guard(group, argv);
  }
  close(watched[0]);
  if (pid_ < 0)
    close(watched[1]);
  else
    standDown_ = watched[1];
}

ProcessGuard::~ProcessGuard() {
  if (standDown_ < 0) return;
  const char byte = 0;
  if (write(standDown_, &byte, 1) != 1) kill(pid_, SIGKILL);
  close(standDown_);
  waitpid(pid_, nullptr, 0);
}

}  // namespace e2e
