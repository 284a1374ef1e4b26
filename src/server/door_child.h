#pragma once
// A door the server started for one caller: `scrivlet --rlogin ... --node N CONFIG` in a session
// of its own, with the caller's connection as standard input and output and a pipe to the
// server as standard error, so that its lines reach the server's log with the node and the time.
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "host/system/child_watch.h"

namespace server {

class DoorChild {
 public:
  // Starts the door; started() is false when it could not be, and error() says why.
  DoorChild(int connection, const std::vector<std::string>& arguments);
  ~DoorChild();
  DoorChild(const DoorChild&) = delete;
  DoorChild& operator=(const DoorChild&) = delete;

  bool started() const { return watch_ != nullptr; }
  const std::string& error() const { return error_; }
  pid_t pid() const { return watch_ ? watch_->child() : -1; }
  bool Ended() { return watch_ && watch_->Ended(); }
  int status() const { return watch_ ? watch_->status() : 0; }
  int errorsFd() const { return errors_; }
  void AddWait(host::WaitSet& set) const;
  bool MayHaveEnded(const host::WaitSet& set, bool signalled) const {
    return watch_ && watch_->MayHaveEnded(set, signalled);
  }
  // The whole lines the door has written to standard error since the last call; at its end, the
  // rest as well.
  std::vector<std::string> TakeLines(bool atEnd);
  void Signal(int signal) const;

 private:
  std::unique_ptr<host::ChildWatch> watch_;
  int errors_ = -1;
  std::string partial_;
  std::string error_;
};

}  // namespace server
