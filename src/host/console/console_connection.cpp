#include "host/console/console_connection.h"

#include <sys/socket.h>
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
    if (std::optional<Frame> frame = Next()) return frame;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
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
    const ssize_t sent = send(fd_, message.data() + done, message.size() - done, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    done += static_cast<std::size_t>(sent);
  }
  return true;
}

}  // namespace console
