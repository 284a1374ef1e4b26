#pragma once
// Debian's netkit rlogin client as a board's side: it names the caller "[e2e]Night Owl".
#include <string>

namespace e2e {

inline const std::string kNightOwlsPost =
    "Night Owl\r\nHello from the e2e test\r\nSecond line here\r\n";

// The client dials 127.0.0.1:port from a terminal of its own and posts Night Owl's post; it
// ends with 0 when the door lets it go.
void PostWithTheRloginClient(const std::string& directory, int port);

}  // namespace e2e
