/*
 * Makes the two ends of a Unix stream socket, and tells whether a name is left over by trying to
 * connect to it. Both openers check the path's length before building the address. They put errno
 * back after cleaning up, so the caller sees why connect, bind or listen failed.
 */
#include "host/console/console_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace console {

namespace {

constexpr int kBacklog = 8;

// Copies the terminating zero too, so the path must already have passed FitsSocketAddress or the
// copy would overrun sun_path.
sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

int NewSocket(int flags) {
  return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
}

}  // namespace

bool FitsSocketAddress(const std::string& path) {
  // Strictly less, to leave a byte for the terminating zero: an array of 108 bytes takes a path of
  // 107.
  return !path.empty() && path.size() < sizeof(sockaddr_un::sun_path);
}

int ConnectToSocket(const std::string& path) {
  if (!FitsSocketAddress(path)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = NewSocket(0);
  if (fd < 0) return -1;
  const sockaddr_un address = AddressOf(path);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  const int error = errno;
  close(fd);
  errno = error;
  return -1;
}

bool IsStaleSocket(const std::string& path) {
  // Only a socket itself: a link or any other file planted under the name is left alone.
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) return false;
  const int fd = ConnectToSocket(path);
  if (fd >= 0) close(fd);
  // errno is still that of connect here, since close runs only after a success. Other errors, such
  // as a denied permission, do not count as stale.
  return fd < 0 && errno == ECONNREFUSED;
}

int ListenAt(const std::string& path) {
  if (!FitsSocketAddress(path)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = NewSocket(SOCK_NONBLOCK);
  if (fd < 0) return -1;
  const sockaddr_un address = AddressOf(path);
  // bind creates the name and never follows a link already there.
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (bound && listen(fd, kBacklog) == 0) return fd;
  const int error = errno;
  // Only a name this call bound is removed; after EADDRINUSE it belongs to someone else.
  if (bound) unlink(path.c_str());
  close(fd);
  errno = error;
  return -1;
}

}  // namespace console
