#include "host/console/console_socket.h"

#include <sys/socket.h>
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

int ListenAt(const std::string& path) {
  const std::string unlistened = path + kUnlistenedSuffix;
  if (!FitsSocketAddress(unlistened)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = NewSocket(SOCK_NONBLOCK);
  if (fd < 0) return -1;
  // Left by a door of this name that died before it listened.
  unlink(unlistened.c_str());
  const sockaddr_un address = AddressOf(unlistened);
  // bind creates the name and never follows a link already there; the socket takes its own
  // name once it listens, and link never replaces whatever holds that name.
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  const bool named =
      bound && listen(fd, kBacklog) == 0 && link(unlistened.c_str(), path.c_str()) == 0;
  const int error = errno;
  if (bound) unlink(unlistened.c_str());
  if (named) return fd;
  close(fd);
  errno = error;
  return -1;
}

}  // namespace console
