/*
 * Decides whether a descriptor handed over by the board replaces the configured line. A line set
 * by variable always wins; otherwise the descriptor is examined and, if it is a connected stream
 * socket or a serial device, becomes an fd: form. An unusable one leaves the configuration as it
 * was.
 */
#include "host/line/line_handover.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

enum class Descriptor { kUnusable, kTcpSocket, kOtherSocket, kSerialDevice };

bool IsConnectedStream(int fd) {
  int type = 0;
  socklen_t size = sizeof type;
  sockaddr_storage peer{};
  socklen_t peerSize = sizeof peer;
  // getpeername fails on a socket without a peer, which rules out listening sockets.
  return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_STREAM &&
         getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0;
}

bool IsTcp(int fd) {
  sockaddr_storage own{};
  socklen_t size = sizeof own;
  return getsockname(fd, reinterpret_cast<sockaddr*>(&own), &size) == 0 &&
         (own.ss_family == AF_INET || own.ss_family == AF_INET6);
}

// The terminal the door runs in is standard input and output, whatever descriptor names it.
bool IsTheTerminal(const struct stat& status, const OpenContext& context) {
  return context.terminalPresent && status.st_rdev == context.terminalDevice;
}

Descriptor Examine(const pc::LineHandover& handover, const OpenContext& context) {
  struct stat status {};
  if (handover.descriptor < 0 || fstat(handover.descriptor, &status) != 0)
    return Descriptor::kUnusable;
  if (S_ISSOCK(status.st_mode) && IsConnectedStream(handover.descriptor))
    return IsTcp(handover.descriptor) ? Descriptor::kTcpSocket : Descriptor::kOtherSocket;
  // A character device counts only if the board called it serial, it is a terminal and it is not
  // the one the door runs in.
  if (handover.serial && S_ISCHR(status.st_mode) && isatty(handover.descriptor) &&
      !IsTheTerminal(status, context))
    return Descriptor::kSerialDevice;
  return Descriptor::kUnusable;
}

}  // namespace

LineForm HandedOverForm(const LineForm& configured, const pc::LineHandover& handover,
                        const OpenContext& context) {
  if (configured.fromVariable) return configured;
  const Descriptor kind = Examine(handover, context);
  if (kind == Descriptor::kUnusable) return configured;
  // Starting from a copy keeps the other settings, such as the character set and RLogin.
  LineForm form = configured;
  form.kind = LineKind::kFd;
  form.fd = handover.descriptor;
  // Telnet is assumed on TCP sockets only; a Unix-domain socket or serial device is taken as plain
  // bytes.
  form.telnet = kind == Descriptor::kTcpSocket;
  form.negotiatesTelnet = false;
  form.text = "fd:" + std::to_string(form.fd) + " (handed over by the board)";
  return form;
}

}  // namespace host
