/*
 * Judges from a copy of the waiting bytes whether a caller's handshake is whole. Each call parses
 * from the first byte with a fresh reader, so the socket's low-water mark is all that carries over
 * from one call to the next.
 */
#include "server/handshake_peek.h"

#include <sys/socket.h>

#include <cerrno>
#include <string>

namespace server {

namespace {

void WakeOnMoreThan(int fd, int bytes) {
  const int lowWater = bytes + 1;
  setsockopt(fd, SOL_SOCKET, SO_RCVLOWAT, &lowWater, sizeof lowWater);
}

}  // namespace

PeekResult PeekHandshake(int fd, bool hungUp, host::RloginHandshake& handshake) {
  char bytes[host::RloginHandshakeReader::kLongest + 1];
  const ssize_t got = recv(fd, bytes, sizeof bytes, MSG_PEEK | MSG_DONTWAIT);
  // With nothing to read, waiting makes sense only while the caller can still send; a result of 0
  // is an orderly close and falls to the next test.
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
    return hungUp ? PeekResult::kGone : PeekResult::kWaiting;
  if (got <= 0) return PeekResult::kGone;
  host::RloginHandshakeReader reader;
  std::string keys;
  switch (reader.Take(bytes, static_cast<std::size_t>(got), keys)) {
    case host::RloginHandshakeReader::Progress::kComplete:
      WakeOnMoreThan(fd, 0);  // the door reads as any reader does
      handshake = reader.handshake();
      return PeekResult::kComplete;
    case host::RloginHandshakeReader::Progress::kMalformed:
      return PeekResult::kMalformed;
    case host::RloginHandshakeReader::Progress::kIncomplete:
      break;
  }
  // Part of a handshake from a caller who has closed can never become whole.
  if (hungUp) return PeekResult::kGone;
  // With 5 bytes peeked the mark becomes 6. The 5 stay unread, so a lower mark would wake the wait
  // again at once.
  WakeOnMoreThan(fd, static_cast<int>(got));
  return PeekResult::kWaiting;
}

}  // namespace server
