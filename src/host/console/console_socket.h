#pragma once
// Unix stream sockets by path, for the door's listening socket and for consoles.
#include <string>

namespace console {

// Whether the path fits a Unix socket address.
bool FitsSocketAddress(const std::string& path);
// A socket connected to the path, -1 with errno set when none is there.
int ConnectToSocket(const std::string& path);
// A socket at the path whose door is gone: nothing accepts on it.
bool IsStaleSocket(const std::string& path);
// A non-blocking socket listening at the path; -1 with errno set (EADDRINUSE: the name is taken).
int ListenAt(const std::string& path);

}  // namespace console
