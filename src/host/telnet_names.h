#pragma once
// Telnet commands and options as the trace names them: "WILL ECHO", "SB NAWS", "AYT".
#include <string>

namespace host {

// A command without an option.
std::string TelnetCommandName(unsigned char command);
// A command that names an option (WILL, WONT, DO, DONT, SB).
std::string TelnetCommandName(unsigned char command, unsigned char option);
// Each command in bytes the door sends, one name after the other.
std::string TelnetCommandsIn(const char* bytes, std::size_t size);

}  // namespace host
