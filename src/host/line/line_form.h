#pragma once
// What SCRIVLET_COMn says a COM port is connected to.
#include <cstdint>
#include <optional>
#include <string>

#include "host/charset/caller_charset.h"
#include "host/charset/terminal_profile.h"
#include "host/line/rlogin_logon.h"

namespace host {

enum class LineKind { kPath, kTcp, kListen, kFd, kStdio };

struct LineForm {
  LineKind kind = LineKind::kStdio;
  std::string path;     // kPath: a serial tty or a pty
  std::string address;  // kTcp, kListen: a host name or a numeric address, without brackets
  uint16_t port = 0;    // kTcp, kListen
  int fd = -1;          // kFd
  bool telnet = false;  // "+telnet": the line speaks telnet
  // false: the board has negotiated the telnet session already; the door only parses it.
  bool negotiatesTelnet = true;
  bool fromVariable = false;  // SCRIVLET_COMn was set
  CharsetSetting charset = CharsetSetting::kCp437;
  // Set for the caller of a door server (--rlogin): the line opens with an RLogin handshake.
  std::optional<RloginSettings> rlogin;
  std::optional<TerminalProfile> terminal;  // unset: follows the character set
  std::string text;                         // the value as given, for messages
};

struct LineFormResult {
  std::optional<LineForm> form;
  std::string error;  // names the variable
};

std::string LineVariable(int comNumber);  // "SCRIVLET_COM1" .. "SCRIVLET_COM4"
// value nullptr: the variable is unset, which means standard input and output.
LineFormResult ParseLineForm(const std::string& variable, const char* value);

}  // namespace host
