#pragma once
// The server reads a caller's RLogin handshake before it gives them a node, and leaves it on
// the socket: it only peeks, so the door started for the caller reads the handshake and the
// keys after it as a door started by inetd does. Between looks the socket's low-water mark is
// one byte above what was peeked, so the wait wakes again only once more has come.
#include "host/line/rlogin_handshake.h"

namespace server {

enum class PeekResult { kWaiting, kComplete, kMalformed, kGone };

// After the wait found fd readable or hung up (hungUp: the caller has closed its side).
PeekResult PeekHandshake(int fd, bool hungUp, host::RloginHandshake& handshake);

}  // namespace server
