#pragma once
// Closing a descriptor without waiting for it. The last close of a file that has been renamed
// over or removed frees its blocks then and there, which for a post file of 80 MB takes tens of
// milliseconds (longer still where the disk is told of every freed block). Handed here, the
// descriptor's last reference goes to a short-lived process of its own, which closes it and ends:
// neither the caller's wait nor the end of the door's process waits for the freeing.
//
// That process is the door's grandchild (its parent ends at once and is reaped), in a session of
// its own, with every signal blocked and no descriptor but the one it frees, so nothing of the
// caller's line or the consoles stays open in it. It closes that one once its parent has ended;
// the door let its own copy go as soon as it had started that parent, so the closer's close is
// the last, the one that frees.
#include <sys/types.h>

namespace pc {

// A descriptor handed to the process that closes it. Making one forks the child that starts that
// process; the child's report is taken and the child reaped when this ends, so the door can do
// other work while the child starts the closer and ends.
class ClosingFile {
 public:
  ClosingFile() = default;
  // Takes the descriptor over (closed here when no process starts).
  explicit ClosingFile(int fd);
  ~ClosingFile();
  ClosingFile(ClosingFile&& other) noexcept;
  ClosingFile& operator=(ClosingFile&& other) noexcept;
  ClosingFile(const ClosingFile&) = delete;
  ClosingFile& operator=(const ClosingFile&) = delete;

 private:
  void Finish();

  pid_t child_ = 0;  // the child to reap, 0 when none
  int report_ = -1;  // its end of the channel on which it sends the closer's pidfd
};

// Returns once every descriptor handed to a ClosingFile that has ended is closed (at once on a
// kernel without pidfds, where the process that closes it cannot be watched).
void WaitForBackgroundCloses();

}  // namespace pc
