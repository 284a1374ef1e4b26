// Preloaded into a door by tests: the door stops itself before it listens on a Unix socket, so
// that a test sees what consoles and other doors meet in that moment, and lets it go on.
#include <dlfcn.h>
#include <sys/socket.h>

#include <csignal>

extern "C" int listen(int fd, int backlog) {
  using Listen = int (*)(int, int);
  static const Listen real = reinterpret_cast<Listen>(dlsym(RTLD_NEXT, "listen"));
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
      address.ss_family == AF_UNIX)
    raise(SIGSTOP);
  return real(fd, backlog);
}
