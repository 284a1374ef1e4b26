/*
 * Writes time-stamped lines to a file the log owns or to standard error, which it never closes.
 * Line works before any call of Open, as a null file_ selects standard error.
 */
#include "server/server_log.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace server {

namespace {

std::string LocalTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  return stamp;
}

}  // namespace

ServerLog::~ServerLog() {
  if (file_) std::fclose(file_);
}

std::string ServerLog::Open(const std::string& path) {
  FILE* opened = nullptr;
  if (!path.empty()) {
    // "a" puts every write at the file's end, and "e" keeps the descriptor from programs the
    // server starts.
    opened = std::fopen(path.c_str(), "ae");
    if (!opened) return "cannot append to the log " + path + ": " + std::strerror(errno);
  }
  // The old file is closed only now that the new one is open, so a failed Open loses nothing.
  if (file_) std::fclose(file_);
  file_ = opened;
  return "";
}

void ServerLog::Line(const std::string& text) {
  const std::string line = LocalTimeStamp() + " scrivlet: " + text + "\n";
  FILE* to = file_ ? file_ : stderr;
  std::fwrite(line.data(), 1, line.size(), to);
  // Without the flush a line could sit in the buffer of a log file long after its event.
  std::fflush(to);
}

}  // namespace server
