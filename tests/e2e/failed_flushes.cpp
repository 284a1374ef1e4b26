/*
 * Fails chosen flushes of a door from a thread of the test program. DoorStep, run in the door's
 * process, sends a syscall listener through a socket pair; Serve receives it at the other end and
 * polls it for held calls. Judge finds the file a call is about and answers.
 */
#include "e2e/failed_flushes.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "e2e/syscall_listener.h"

namespace e2e {

FailedFlushes::FailedFlushes(std::string pathEnding)
    : pathEnding_(std::move(pathEnding)), stop_(eventfd(0, EFD_CLOEXEC)) {
  socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel_);
  serving_ = std::thread([this] { Serve(); });
}

// The thread polls these descriptors, so it is stopped and joined before they are closed.
FailedFlushes::~FailedFlushes() {
  eventfd_write(stop_, 1);
  serving_.join();
  close(stop_);
  close(channel_[0]);
  close(channel_[1]);
}

std::function<void()> FailedFlushes::DoorStep() const {
  return [end = channel_[1]] { SendSyscallListener(end, {SYS_fsync, SYS_fdatasync}); };
}

// Until the test ends: each door's listener as it comes, and the flushes it hands over.
void FailedFlushes::Serve() {
  int listener = -1;
  for (;;) {
    // While one listener is open the channel is not watched, so a further one waits there.
    pollfd watched[] = {{listener >= 0 ? listener : channel_[0], POLLIN, 0}, {stop_, POLLIN, 0}};
    poll(watched, 2, -1);
    if (watched[1].revents != 0) break;
    if (listener < 0) {
      listener = ReceiveSyscallListener(channel_[0]);
    } else if (watched[0].revents & POLLIN) {
      Judge(listener);
    } else {  // no process with the filter is left
      close(listener);
      listener = -1;
    }
  }
  if (listener >= 0) close(listener);
}

void FailedFlushes::Judge(int listener) {
  const std::optional<seccomp_notif> call = NextHeldCall(listener, 0);
  if (!call) return;
  // For fsync(5) in process 812 this is /proc/812/fd/5, a link to the open file.
  const std::string fd = "/proc/" + std::to_string(call->pid) + "/fd/" +
                         std::to_string(static_cast<int>(call->data.args[0]));
  std::error_code unknown;
  const std::string path = std::filesystem::read_symlink(fd, unknown).string();
  // When the link cannot be read, the flush goes through.
  if (!unknown && path.ends_with(pathEnding_))
    FailWith(listener, call->id, EIO);
  else
    LetThrough(listener, call->id);
}

}  // namespace e2e
