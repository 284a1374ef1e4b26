#pragma once
// The server's listening socket, and the callers it accepts.
#include <cstdint>
#include <string>

#include "server/serve_options.h"

namespace server {

struct Listening {
  int fd = -1;
  uint16_t port = 0;  // the port bound: the kernel's pick for port 0
  std::string error;
};

Listening ListenOn(const ListenAddress& address);

struct Accepted {
  int fd = -1;          // blocking, close-on-exec; -1: none
  std::string address;  // the caller's numeric address
  int error = 0;        // errno of a failure other than "none waiting"
};

Accepted AcceptCaller(int listener);

}  // namespace server
