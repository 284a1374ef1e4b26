#pragma once
// The door server's log: one line for each thing that befalls a caller, stamped with the local
// time, on standard error (the journal under systemd) or appended to a file.
#include <cstdio>
#include <string>

namespace server {

class ServerLog {
 public:
  ServerLog() = default;
  ~ServerLog();
  ServerLog(const ServerLog&) = delete;
  ServerLog& operator=(const ServerLog&) = delete;

  // Empty path: standard error. Opened anew on each call, so that a rotated file is left.
  // Returns an error, or empty; the log stays as it was on one.
  std::string Open(const std::string& path);
  // "2027-01-02 11:40:00 scrivlet: " and the text, as one write.
  void Line(const std::string& text);

 private:
  FILE* file_ = nullptr;  // nullptr: standard error
};

}  // namespace server
