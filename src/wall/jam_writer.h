#pragma once
// Appends one message to a JAM base as a local echomail message not yet sent (LOCAL and
// TYPEECHO set, SENT clear), so that the tosser's scan exports it: under the writers' lock on
// byte 0 of the .jhr, text, header and index are added at the ends of their files and the base
// header's ModCounter and ActiveMsgs are bumped, and then the three files are flushed together.
// A base that is not there is created.
#include <string>

#include "wall/echo_message.h"

namespace wall {

// Empty when the message is in the base; else why not. A failure leaves the base as it was.
std::string AppendJamMessage(const std::string& basePath, const EchoMessage& message, int64_t now);

}  // namespace wall
