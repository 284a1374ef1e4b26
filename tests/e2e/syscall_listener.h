// A test's hold on one system call of a door: a seccomp filter installed in the door's process
// before it starts hands each such call to the test, which lets it through when it likes.
#pragma once

#include <linux/seccomp.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace e2e {

// In the door's process, as its last step before it starts: every call of the system calls
// numbered so goes to a listener, sent to the test over channel (a SOCK_SEQPACKET socket). Ends
// the process with 125 when that cannot be done.
void SendSyscallListener(int channel, const std::vector<long>& syscallNumbers);
// The listener, in the test; -1 when none came.
int ReceiveSyscallListener(int channel);

// The next call waiting at the listener, once there is one within timeoutMs; nothing when the
// time is over or no process with the filter is left.
std::optional<seccomp_notif> NextHeldCall(int listener, int timeoutMs);
// Lets a held call go on as if no filter were there.
void LetThrough(int listener, std::uint64_t id);
// Ends a held call with the error without running it.
void FailWith(int listener, std::uint64_t id, int error);

}  // namespace e2e
