#pragma once
// A board's side of an RLogin connection: what a sender writes, and Debian's netkit rlogin
// client, which names the caller "[e2e]Night Owl".
#include <string>

namespace e2e {

using namespace std::string_literals;

inline const std::string kRloginDoorConfig = "RLOGIN\r\n\r\nSam Sysop\r\nE2E Board\r\n0\r\n";
inline const std::string kHandshake = "\0alias\0[e2e]Night Owl\0ansi/19200\0"s;
// A window-size block, 24 rows of 80, in the byte order of the RFC and in the other.
inline const std::string kBigEndianWindow = "\xFF\xFFss\x00\x18\x00\x50\x00\x00\x00\x00"s;
inline const std::string kLittleEndianWindow = "\xFF\xFFss\x18\x00\x50\x00\x00\x00\x00\x00"s;

inline const std::string kNightOwlsPost =
    "Night Owl\r\nHello from the e2e test\r\nSecond line here\r\n";

// The client dials 127.0.0.1:port from a terminal of its own and posts Night Owl's post; it
// ends with 0 when the door lets it go.
void PostWithTheRloginClient(const std::string& directory, int port);

}  // namespace e2e
