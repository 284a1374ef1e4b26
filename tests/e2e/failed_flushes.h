// Flushes that fail as a disk's write error does: every fsync and fdatasync of a door (and of
// what it starts) whose file's path ends so fails with EIO, without being run; every other one
// goes through.
#pragma once

#include <functional>
#include <string>
#include <thread>

namespace e2e {

class FailedFlushes {
 public:
  explicit FailedFlushes(std::string pathEnding);
  ~FailedFlushes();
  FailedFlushes(const FailedFlushes&) = delete;
  FailedFlushes& operator=(const FailedFlushes&) = delete;

  // The door's last step before it starts (DoorOptions::lastStep).
  std::function<void()> DoorStep() const;

 private:
  void Serve();
  void Judge(int listener);

  std::string pathEnding_;
  int channel_[2] = {-1, -1};
  int stop_ = -1;
  std::thread serving_;
};

}  // namespace e2e
