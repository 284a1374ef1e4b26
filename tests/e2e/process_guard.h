#pragma once
// Ends a process group should the test program die first (killed, or ended by the watchdog)
// while the group still runs, as tmux's does: tmux detaches its server, so the programs in its
// panes are not children of the test and no parent-death signal reaches them.
#include <string>
#include <vector>

namespace e2e {

class ProcessGuard {
 public:
  // Kills the group, then runs the command (if any) to clean up the rest.
  ProcessGuard(int group, const std::vector<std::string>& cleanup);
  // The test program ended the group itself: the guard leaves it alone.
  ~ProcessGuard();
  ProcessGuard(const ProcessGuard&) = delete;
  ProcessGuard& operator=(const ProcessGuard&) = delete;

 private:
  int pid_ = -1;
  int standDown_ = -1;  // the write end of the pipe the guard watches
};

}  // namespace e2e
