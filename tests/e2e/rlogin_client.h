#pragma once
// A board's side of an RLogin connection: what a sender writes, and Debian's netkit rlogin
// client, which names the caller "[e2e]Night Owl".
#include <ostream>
#include <string>
#include <vector>

namespace e2e {

using namespace std::string_literals;

inline const std::string kRloginDoorConfig = "RLOGIN\r\n\r\nSam Sysop\r\nE2E Board\r\n0\r\n";
inline const std::string kHandshake = "\0alias\0[e2e]Night Owl\0ansi/19200\0"s;
// A window-size block, 24 rows of 80, in the byte order of the RFC and in the other.
inline const std::string kBigEndianWindow = "\xFF\xFFss\x00\x18\x00\x50\x00\x00\x00\x00"s;
inline const std::string kLittleEndianWindow = "\xFF\xFFss\x18\x00\x50\x00\x00\x00\x00\x00"s;

// The handshake as senders write it: whole, field by field, with a window block unasked.
struct Sending {
  const char* name;
  std::vector<std::string> writes;
};
inline void PrintTo(const Sending& c, std::ostream* os) {
  *os << c.name;
}
inline const std::vector<Sending> kSendings = {
    {"InOneWrite", {kHandshake}},
    {"FieldByField", {"\0"s, "alias\0"s, "[e2e]Night Owl\0"s, "ansi/19200\0"s}},
    {"WithAnUnaskedWindowBlock", {kHandshake + kBigEndianWindow}},
    {"WithALittleEndianWindowBlock", {kHandshake, kLittleEndianWindow}}};
inline std::string SendingName(const Sending& sending) {
  return sending.name;
}

inline const std::string kNightOwlsPost =
    "Night Owl\r\nHello from the e2e test\r\nSecond line here\r\n";

// The client dials 127.0.0.1:port from a terminal of its own and posts Night Owl's post; it
// ends with 0 when the door lets it go.
void PostWithTheRloginClient(const std::string& directory, int port);

}  // namespace e2e
