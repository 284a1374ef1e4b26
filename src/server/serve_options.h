#pragma once
// `scrivlet --serve [OPTIONS] CONFIG`: the door server's settings, from its command line and the
// settings file it names. Besides the door's own (--level, --minutes, --secret-file,
// --swap-users, as --rlogin takes them) it takes:
//   --listen ADDRESS:PORT  where callers come in (127.0.0.1:5513; [::1]:PORT for IPv6, PORT
//                          alone on 127.0.0.1; port 0: one the kernel picks, logged)
//   --nodes N              doors at once, on nodes 1 to N (32)
//   --per-address N        callers at once from one address (4)
//   --log FILE             the log goes to FILE instead of standard error
#include <cstdint>
#include <string>
#include <vector>

#include "host/line/rlogin_logon.h"

namespace server {

struct ListenAddress {
  std::string host = "127.0.0.1";  // a numeric address, without brackets
  uint16_t port = 5513;
};

struct ServeOptions {
  host::RloginSettings door;
  std::string secretFile;  // passed on to each door, which reads it itself
  ListenAddress listen;
  int nodes = 32;
  int perAddress = 4;
  std::string logPath;  // empty: standard error
  std::string configPath;
  std::string error;  // for standard error; set when the server must not start
};

bool AsksForServe(const std::vector<std::string>& words);
// words as main gets them, "--serve" first.
ServeOptions ParseServeOptions(const std::vector<std::string>& words);
// "--rlogin", the door's settings as options, "--node", node, CONFIG.
std::vector<std::string> DoorArguments(const ServeOptions& options, int node);
std::string ShownAddress(const std::string& host, uint16_t port);

}  // namespace server
