/*
 * Connects to a door's socket, checks which user serves it, exchanges hello and welcome, and then
 * carries messages both ways. Open has to succeed before the rest is used. Receive only moves
 * bytes from the socket into reader_, and Next takes whole frames out of it without reading the
 * socket. One Receive may thus complete no frame or several, so callers repeat Next until it is
 * empty.
 */
#include "host/console/console_connection.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "host/charset/cp437.h"
#include "host/console/console_socket.h"
#include "host/system/host_wait.h"

namespace console {

namespace {

std::string WhyClosedAtOnce() {
  return "the door closed the connection at once (it takes consoles only from its own user "
         "and root)";
}

// The owner of the directory that holds the socket when nobody else may enter it: a run
// directory, whose doors are that user's.
std::optional<uid_t> OwnerOfPrivateDirectory(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : path.substr(0, slash);
  // lstat does not follow a link, so a symbolic link in the directory's place yields no owner.
  struct stat status {};
  if (lstat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      (status.st_mode & (S_IRWXG | S_IRWXO)))
    return std::nullopt;
  return status.st_uid;
}

// A console speaks only to a door of its own user or root; root's also to the doors of the
// user whose run directory it names.
std::string WhyNotADoorToSpeakTo(int fd, const std::string& path) {
  // The kernel supplies these credentials, so they do not depend on what the other side sends.
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
    return "cannot tell who listens at " + path + ": " + std::strerror(errno);
  if (peer.uid == geteuid() || peer.uid == 0) return "";
  // An empty optional equals no uid, so a directory that others may enter does not let root
  // through here.
  if (geteuid() == 0 && OwnerOfPrivateDirectory(path) == peer.uid) return "";
  return path + " is served by a process of user " + std::to_string(peer.uid) +
         ", no door of this user or root: the console says nothing to it";
}

// Whether the door has sent something (or closed) within timeoutMs. A signal ends the wait as
// the door's silence would.
bool ReadyWithin(int fd, int timeoutMs) {
  host::WaitSet set;
  set.Add(fd, POLLIN);
  host::WaitOnce(set, timeoutMs);
  return set.Ready(fd);
}

}  // namespace

ConsoleConnection::~ConsoleConnection() {
  if (fd_ >= 0) close(fd_);
}

std::string ConsoleConnection::Open(const std::string& path, Purpose purpose) {
  fd_ = ConnectToSocket(path);
  if (fd_ < 0) return "cannot connect to " + path + ": " + std::strerror(errno);
  // This comes before the hello, so that a process of another user is sent nothing. After a
  // failure the destructor closes the descriptor.
  if (const std::string problem = WhyNotADoorToSpeakTo(fd_, path); !problem.empty()) return problem;
  if (!Send(EncodeHello(purpose))) return WhyClosedAtOnce();
  const std::optional<Frame> answer = WaitForFrame(kWelcomeWaitMs);
  if (!answer) return broken() ? path + " is no door's console socket" : WhyClosedAtOnce();
  if (answer->type == Message::kRefused)
    return "the door refused this console: " + host::Cp437ToUtf8(answer->payload);
  const std::optional<DoorFacts> facts =
      answer->type == Message::kWelcome ? DecodeWelcome(answer->payload) : std::nullopt;
  if (!facts) return path + " is no door's console socket";
  facts_ = *facts;
  return "";
}

std::optional<Frame> ConsoleConnection::WaitForFrame(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Frames already buffered come first, as the socket may stay silent after them.
    if (std::optional<Frame> frame = Next()) return frame;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The time left is worked out anew in each round, so bytes that trickle in cannot stretch the
    // wait: of 3000 ms with 1200 gone, the next wait gets 1800.
    if (broken() || left.count() <= 0 || !ReadyWithin(fd_, static_cast<int>(left.count())) ||
        !Receive())
      return Next();
  }
}

bool ConsoleConnection::Receive() {
  char buffer[8192];
  ssize_t got;
  do {
    got = recv(fd_, buffer, sizeof buffer, 0);
  } while (got < 0 && errno == EINTR);
  // 0 is the other side's orderly close; an error other than an interruption is treated the same.
  if (got <= 0) return false;
  reader_.Feed(buffer, static_cast<std::size_t>(got));
  return true;
}

std::optional<Frame> ConsoleConnection::Next() {
  return reader_.Next();
}

bool ConsoleConnection::Send(const std::string& message) {
  std::size_t done = 0;
  while (done < message.size()) {
    // The socket may take only part of the message, so the loop goes on from done. MSG_NOSIGNAL
    // turns a closed connection into an error instead of a SIGPIPE, which would end the process by
    // default.
    const ssize_t sent = send(fd_, message.data() + done, message.size() - done, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    done += static_cast<std::size_t>(sent);
  }
  return true;
}

}  // namespace console
