#pragma once
// A caller's end of a socketpair or a pty, for the line tests.
#include <poll.h>
#include <unistd.h>

#include <string>

namespace host {

// Everything the far side can read within timeoutMs of quiet.
inline std::string ReadAvailable(int fd, int timeoutMs = 50) {
  std::string data;
  char buffer[8192];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) <= 0) return data;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return data;
    data.append(buffer, static_cast<std::size_t>(got));
  }
}

inline void WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t written = write(fd, data.data() + done, data.size() - done);
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

}  // namespace host
