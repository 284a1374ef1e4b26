#pragma once
// What the command line and the environment say before the door starts: the four COM lines,
// a local logon, and the environment the door sees.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "host/line_form.h"

namespace host {

struct HostSetup {
  std::array<LineForm, 4> lines;
  bool localLogon = false;
  // Set when the program must not start; the message is for standard error.
  std::string error;
  int exitCode = 0;
};

HostSetup ReadHostSetup(const std::vector<std::string>& words);
// The environment as DOS gives it to the door, with COMSPEC the shell to drop to.
std::map<std::string, std::string> DoorEnvironment();

}  // namespace host
