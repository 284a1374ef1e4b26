/*
 * Turns telnet codes into names for the trace and finds the commands in a run of outgoing bytes.
 * Both tables are searched through NameIn, and Negotiates decides whether an option byte follows a
 * command, here and in SubnegotiationFilter.
 */
#include "host/line/telnet_names.h"

#include <libtelnet.h>

#include <map>

namespace host {

namespace {

// The options a caller's client commonly offers; others go by number.
const std::map<unsigned char, const char*> kOptionNames = {
    {TELNET_TELOPT_BINARY, "BINARY"},     {TELNET_TELOPT_ECHO, "ECHO"},
    {TELNET_TELOPT_SGA, "SGA"},           {TELNET_TELOPT_STATUS, "STATUS"},
    {TELNET_TELOPT_TM, "TIMING-MARK"},    {TELNET_TELOPT_TTYPE, "TTYPE"},
    {TELNET_TELOPT_EOR, "EOR"},           {TELNET_TELOPT_NAWS, "NAWS"},
    {TELNET_TELOPT_TSPEED, "TSPEED"},     {TELNET_TELOPT_LFLOW, "LFLOW"},
    {TELNET_TELOPT_LINEMODE, "LINEMODE"}, {TELNET_TELOPT_XDISPLOC, "XDISPLOC"},
    {TELNET_TELOPT_ENVIRON, "ENVIRON"},   {TELNET_TELOPT_NEW_ENVIRON, "NEW-ENVIRON"},
};

const std::map<unsigned char, const char*> kCommandNames = {
    {TELNET_EOR, "EOR"},     {TELNET_SE, "SE"},     {TELNET_NOP, "NOP"}, {TELNET_DM, "DM"},
    {TELNET_BREAK, "BREAK"}, {TELNET_IP, "IP"},     {TELNET_AO, "AO"},   {TELNET_AYT, "AYT"},
    {TELNET_EC, "EC"},       {TELNET_EL, "EL"},     {TELNET_GA, "GA"},   {TELNET_SB, "SB"},
    {TELNET_WILL, "WILL"},   {TELNET_WONT, "WONT"}, {TELNET_DO, "DO"},   {TELNET_DONT, "DONT"},
};

// A code missing from the table comes out in decimal, so option 200 reads "200".
std::string NameIn(const std::map<unsigned char, const char*>& names, unsigned char code) {
  const auto found = names.find(code);
  return found != names.end() ? found->second : std::to_string(code);
}

}  // namespace

// SB is left out although an option follows it: both users test for it separately.
bool Negotiates(unsigned char command) {
  return command == TELNET_WILL || command == TELNET_WONT || command == TELNET_DO ||
         command == TELNET_DONT;
}

std::string TelnetCommandName(unsigned char command) {
  return NameIn(kCommandNames, command);
}

std::string TelnetCommandName(unsigned char command, unsigned char option) {
  return TelnetCommandName(command) + " " + NameIn(kOptionNames, option);
}

// For FF FB 01 FF FD 03 this gives "WILL ECHO, DO SGA"; bytes without a command give an empty
// string.
std::string TelnetCommandsIn(const char* bytes, std::size_t size) {
  std::string names;
  // Stops one byte short, since an IAC in last place has no command after it to name.
  for (std::size_t i = 0; i + 1 < size; ++i) {
    if (static_cast<unsigned char>(bytes[i]) != TELNET_IAC) continue;
    const auto command = static_cast<unsigned char>(bytes[++i]);
    if (command == TELNET_IAC) continue;  // a doubled 0xFF is data
    if (!names.empty()) names += ", ";
    // The option is consumed here, so that an option of 255 is not taken for the next IAC. When
    // the bytes end before it, the command is named alone.
    if ((Negotiates(command) || command == TELNET_SB) && i + 1 < size)
      names += TelnetCommandName(command, static_cast<unsigned char>(bytes[++i]));
    else
      names += TelnetCommandName(command);
  }
  return names;
}

}  // namespace host
