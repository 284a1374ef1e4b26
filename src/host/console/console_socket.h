#pragma once
// Unix stream sockets by path, for the door's listening socket and for consoles.
#include <string>

namespace console {

// Whether the path fits a Unix socket address.
bool FitsSocketAddress(const std::string& path);
// A socket connected to the path, -1 with errno set when none is there.
int ConnectToSocket(const std::string& path);
// The name a door's socket has until it listens.
inline constexpr const char* kUnlistenedSuffix = ".new";

// A non-blocking socket listening at the path, which appears only once it listens; -1 with
// errno set (EEXIST: the name is taken). For the holder of the name's lock only
// (host/console/socket_holders.h).
int ListenAt(const std::string& path);

}  // namespace console
