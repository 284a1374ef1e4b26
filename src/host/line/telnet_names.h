#pragma once
// Telnet commands and options as the trace names them: "WILL ECHO", "SB NAWS", "AYT".
#include <cstddef>
#include <string>

namespace host {

// A command without an option.
std::string TelnetCommandName(unsigned char command);
// A command that names an option (WILL, WONT, DO, DONT, SB).
std::string TelnetCommandName(unsigned char command, unsigned char option);
// WILL, WONT, DO and DONT: the commands of a negotiation, each followed by its option.
bool Negotiates(unsigned char command);
// Each command in bytes the door sends, one name after the other.
std::string TelnetCommandsIn(const char* bytes, std::size_t size);

}  // namespace host
