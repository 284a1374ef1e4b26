/*
 * Works from two processes: the door's installs a seccomp filter on itself and passes the listener
 * descriptor over the channel, and the test's receives it. From then on a listed call blocks in
 * the kernel until the test takes it with NextHeldCall and answers by its id, through LetThrough
 * or FailWith.
 */
#include "e2e/syscall_listener.h"

#include <linux/filter.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

#include "pc/linux/descriptor_passing.h"

namespace e2e {

void SendSyscallListener(int channel, const std::vector<long>& syscallNumbers) {
  // Each number jumps to the notification at the end: past the jumps after it and the allow.
  std::vector<sock_filter> filter{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
  // With two numbers the jumps skip 2 and then 1 instructions, both landing on the notification. A
  // jump offset is one byte, so the list can hold at most 255 numbers.
  auto past = static_cast<unsigned char>(syscallNumbers.size());
  for (const long number : syscallNumbers) {
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(number), past, 0));
    --past;
  }
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
  sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  const int listener = static_cast<int>(
      syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
  if (listener < 0) _exit(125);
  // The filter is already in force here, so no system call needed for sending may be listed.
  if (!pc::SendDescriptor(channel, listener)) _exit(125);
}

int ReceiveSyscallListener(int channel) {
  return pc::ReceiveDescriptor(channel);
}

std::optional<seccomp_notif> NextHeldCall(int listener, int timeoutMs) {
  pollfd watched{listener, POLLIN, 0};
  if (poll(&watched, 1, timeoutMs) <= 0 || (watched.revents & POLLIN) == 0) return std::nullopt;
  // The kernel rejects a receive buffer that is not zeroed.
  seccomp_notif call{};
  if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) return std::nullopt;
  return call;
}

void LetThrough(int listener, std::uint64_t id) {
  seccomp_notif_resp answer{};
  answer.id = id;
  answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
  ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
}

void FailWith(int listener, std::uint64_t id, int error) {
  seccomp_notif_resp answer{};
  answer.id = id;
  // The kernel takes the error negated: EIO, 5, goes in as -5.
  answer.error = -error;
  ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
}

}  // namespace e2e
