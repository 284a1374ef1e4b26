/*
 * Decides by a list of rules how a door's system calls end. DoorStep sends a listener for the
 * rules' call numbers over a socket pair to the serving thread, where JudgeNext puts a held call
 * to the rules and answers it. The functions at the end build rules for flushes and for unnamed
 * files.
 */
#include "e2e/held_calls.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "e2e/syscall_listener.h"

namespace e2e {

HeldCalls::HeldCalls(std::vector<CallRule> rules)
    : rules_(std::move(rules)), stop_(eventfd(0, EFD_CLOEXEC)) {
  socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel_);
  serving_ = std::thread([this] { Serve(); });
}

HeldCalls::~HeldCalls() {
  eventfd_write(stop_, 1);
  serving_.join();
  close(stop_);
  close(channel_[0]);
  close(channel_[1]);
}

std::function<void()> HeldCalls::DoorStep() const {
  std::vector<long> numbers;
  for (const CallRule& rule : rules_)
    numbers.insert(numbers.end(), rule.syscallNumbers.begin(), rule.syscallNumbers.end());
  // Holds copies of the numbers and the descriptor; the descriptor must still be open when the
  // step runs, so this object has to outlive the door's start.
  return [end = channel_[1], numbers] { SendSyscallListener(end, numbers); };
}

// Until the test ends: each door's listener as it comes, and the calls it hands over.
void HeldCalls::Serve() {
  int listener = -1;
  for (;;) {
    pollfd watched[] = {{listener >= 0 ? listener : channel_[0], POLLIN, 0}, {stop_, POLLIN, 0}};
    poll(watched, 2, -1);
    if (watched[1].revents != 0) break;
    if (listener < 0) {
      listener = ReceiveSyscallListener(channel_[0]);
    } else if (watched[0].revents & POLLIN) {
      JudgeNext(listener);
    } else {  // no process with the filter is left
      close(listener);
      listener = -1;
    }
  }
  if (listener >= 0) close(listener);
}

void HeldCalls::JudgeNext(int listener) {
  const std::optional<seccomp_notif> call = NextHeldCall(listener, 0);
  if (!call) return;
  // Rules are asked in order and the first nonzero error wins; after a 0 the next rule naming the
  // number is asked.
  for (const CallRule& rule : rules_)
    if (std::ranges::find(rule.syscallNumbers, call->data.nr) != rule.syscallNumbers.end())
      if (const int error = rule.judge(*call); error != 0)
        return FailWith(listener, call->id, error);
  LetThrough(listener, call->id);
}

CallRule FailedFlushes(std::string pathEnding) {
  return {{SYS_fsync, SYS_fdatasync}, [ending = std::move(pathEnding)](const seccomp_notif& call) {
            const std::string fd = "/proc/" + std::to_string(call.pid) + "/fd/" +
                                   std::to_string(static_cast<int>(call.data.args[0]));
            std::error_code unknown;
            const std::string path = std::filesystem::read_symlink(fd, unknown).string();
            return !unknown && path.ends_with(ending) ? EIO : 0;
          }};
}

CallRule RefusedUnnamedFiles() {
  return {{SYS_openat}, [](const seccomp_notif& call) {
            // The flags are openat's third argument. O_TMPFILE contains the O_DIRECTORY bit, so
            // its whole pattern is compared: a plain open of a directory would also give a nonzero
            // mask.
            const auto flags = static_cast<int>(call.data.args[2]);
            return (flags & O_TMPFILE) == O_TMPFILE ? EOPNOTSUPP : 0;
          }};
}

}  // namespace e2e
