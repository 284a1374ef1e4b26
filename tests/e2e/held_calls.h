// System calls of a door that a test judges: every call of the numbers given, by the door and by
// what it starts, is held until the judge says whether it fails (with which error) or goes
// through.
#pragma once

#include <linux/seccomp.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// The error a held call ends with without being run, 0 to let it through.
using CallJudge = std::function<int(const seccomp_notif& call)>;

// Which calls are held, and how each is judged.
struct CallRule {
  std::vector<long> syscallNumbers;
  CallJudge judge;
};

// Flushes that fail as a disk's write error does: every fsync and fdatasync whose file's path
// ends so fails with EIO.
CallRule FailedFlushes(std::string pathEnding);
// A file system without unnamed files: every open of one fails with EOPNOTSUPP.
CallRule RefusedUnnamedFiles();

// The calls of every rule, held at once (a process has one listener).
class HeldCalls {
 public:
  explicit HeldCalls(std::vector<CallRule> rules);
  ~HeldCalls();
  HeldCalls(const HeldCalls&) = delete;
  HeldCalls& operator=(const HeldCalls&) = delete;

  // The door's last step before it starts (DoorOptions::lastStep).
  std::function<void()> DoorStep() const;

 private:
  void Serve();
  void JudgeNext(int listener);

  std::vector<CallRule> rules_;
  int channel_[2] = {-1, -1};
  int stop_ = -1;
  std::thread serving_;
};

}  // namespace e2e
