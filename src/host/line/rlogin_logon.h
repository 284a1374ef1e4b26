#pragma once
// What the door server makes of an RLogin handshake: the caller's name and board, the rate and
// ANSI from the terminal field, the level, time and node of its own settings, and whether the
// sender knows the secret.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "host/line/rlogin_handshake.h"
#include "pc/serial_line.h"

namespace host {

struct RloginSettings {
  // A level that may post under the default settings (whose lowest posting level is 0).
  int16_t securityLevel = 10;
  int16_t minutesLeft = 60;
  int16_t nodeNumber = 1;
  // Checked against client-user once any is set: the one secret of every board, and those of
  // single boards by their tag (lower case), which take precedence.
  std::optional<std::string> secret;
  std::map<std::string, std::string> secretsByTag;
  // For senders that put the name in client-user and the secret in server-user.
  bool swapUsers = false;
};

struct RloginVerdict {
  std::optional<pc::LineLogon> logon;
  std::string refusal;  // for the caller, one line; empty when logged on
  std::string boardTag;
};

// The caller as the server's settings make every caller, before the handshake names them.
pc::LineLogon ServersCaller(const RloginSettings& settings);

RloginVerdict JudgeRloginHandshake(const RloginHandshake& handshake,
                                   const RloginSettings& settings);

}  // namespace host
