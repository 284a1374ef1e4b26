/*
 * Opens the server's TCP listening socket and takes callers from it one at a time. Both functions
 * report failure in the struct they return, with fd left at -1, and the descriptor in a successful
 * result is the caller's to close. The listener does not block, so an accept with nobody waiting
 * comes back at once.
 */
#include "server/listen_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace server {

namespace {

// Asks the kernel, since a request for port 0 is settled only by bind; 0 here means the question
// failed.
uint16_t BoundPort(int fd) {
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0) return 0;
  if (bound.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6&>(bound).sin6_port);
  return ntohs(reinterpret_cast<sockaddr_in&>(bound).sin_port);
}

// An IPv4 caller of a socket on "::" shows as ::ffff:a.b.c.d; the log and the per-address count
// take the IPv4 form.
std::string NumericAddress(const sockaddr_storage& peer, socklen_t size) {
  char text[NI_MAXHOST] = "";
  getnameinfo(reinterpret_cast<const sockaddr*>(&peer), size, text, sizeof text, nullptr, 0,
              NI_NUMERICHOST);
  std::string address = text;
  if (address.starts_with("::ffff:") && address.find('.') != std::string::npos) address.erase(0, 7);
  return address;
}

}  // namespace

Listening ListenOn(const ListenAddress& address) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The numeric flags keep getaddrinfo from looking up names, so it cannot stall on a name server.
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  Listening listening;
  const std::string shown = ShownAddress(address.host, address.port);
  if (const int error =
          getaddrinfo(address.host.c_str(), std::to_string(address.port).c_str(), &hints, &found);
      error != 0) {
    listening.error = "cannot listen on " + shown + ": " + gai_strerror(error);
    return listening;
  }
  const int fd = socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                        found->ai_protocol);
  const int on = 1;
  // The chain stops at the first step that fails, so errno belongs to that step. SO_REUSEADDR must
  // come before bind: it lets a restarted server take its port while old connections linger in
  // TIME_WAIT.
  const bool ready = fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                     bind(fd, found->ai_addr, found->ai_addrlen) == 0 && listen(fd, SOMAXCONN) == 0;
  // Saved at once, because freeaddrinfo and close may change errno before the message is built.
  const int error = errno;
  freeaddrinfo(found);
  if (!ready) {
    if (fd >= 0) close(fd);
    listening.error = "cannot listen on " + shown + ": " + std::strerror(error);
    return listening;
  }
  listening.fd = fd;
  listening.port = BoundPort(fd);
  return listening;
}

Accepted AcceptCaller(int listener) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  Accepted accepted;
  // Blocking: the descriptor becomes the door's standard input and output as it is.
  accepted.fd = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
  if (accepted.fd < 0) {
    // These leave error at 0, so fd -1 with error 0 means only that no caller was taken this time;
    // ECONNABORTED is a caller who left before the accept.
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
      accepted.error = errno;
    return accepted;
  }
  accepted.address = NumericAddress(peer, size);
  return accepted;
}

}  // namespace server
