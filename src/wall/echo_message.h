#pragma once
// One echomail message as the door writes and reads it, apart from the base or packet it is in.
#include <cstdint>
#include <string>

#include "wall/ftn_address.h"

namespace wall {

struct EchoMessage {
  std::string from;
  std::string to;
  std::string subject;
  std::string msgid;  // "<address> <serial>", empty when the message has none
  std::string pid;
  std::string tzutc;    // "+0100", "-0500": the writer's offset from UTC
  int64_t written = 0;  // seconds since 1970, in the writer's local time
  std::string body;     // the text after the kludges, CR line ends
  FtnAddress origin;    // the writer's address
};

// The door's name and version, for PID kludges and tear lines.
const char* ProgramId();
inline constexpr const char* kCharsetKludge = "CP437 2";

}  // namespace wall
