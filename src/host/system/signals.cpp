#include "host/system/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "host/system/trace.h"

namespace host {

namespace {

volatile std::sig_atomic_t terminateSignal = 0;
volatile std::sig_atomic_t hangupSeen = 0;
volatile std::sig_atomic_t wokenSinceTaken = 0;
int wakePipe[2] = {-1, -1};

void Wake() {
  wokenSinceTaken = 1;
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
  errno = savedErrno;
}

void OnTerminate(int signal) {
  terminateSignal = signal;
  Wake();
}

void OnHangup(int) {
  hangupSeen = 1;
  Wake();
}

// Whoever waits for the child looks at it again.
void OnChildEnd(int) {
  Wake();
}

void Handle(int signal, void (*handler)(int), int flags = 0) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | flags;
  sigaction(signal, &action, nullptr);
}

void OpenWakePipe() {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = -1;
}

bool HasControllingTerminal() {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace

void InstallSignalHandlers() {
  OpenWakePipe();
  Handle(SIGTERM, OnTerminate);
  // Not a key: the terminal is raw. Ends the door like SIGTERM, so its terminals are restored.
  Handle(SIGINT, OnTerminate);
  Handle(SIGHUP, OnHangup);
  signal(SIGPIPE, SIG_IGN);
  // A file-size limit fails the write as a full disk does, so the old post file stands.
  signal(SIGXFSZ, SIG_IGN);
  // No job control reaches a door without a terminal of its own: a stop would hold the node
  // for ever.
  if (!HasControllingTerminal()) signal(SIGTSTP, SIG_IGN);
}

void WakeOnChildEnds() {
  OpenWakePipe();
  Handle(SIGCHLD, OnChildEnd, SA_NOCLDSTOP);
}

int SignalWakeFd() {
  return wakePipe[0];
}

void TakeWakeUps() {
  // A pass that no signal came before reads nothing; the wait that sees the pipe drains it all
  // the same, so a signal between the flag and the pipe cannot leave it readable.
  if (wokenSinceTaken) DrainWakeUps();
}

void DrainWakeUps() {
  wokenSinceTaken = 0;
  char bytes[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

int TakeTerminateRequest() {
  const int signal = terminateSignal;
  terminateSignal = 0;
  if (signal != 0) Trace("signal ", signal == SIGINT ? "SIGINT" : "SIGTERM");
  return signal;
}

bool TakeHangup() {
  if (!hangupSeen) return false;
  hangupSeen = 0;
  Trace("signal SIGHUP");
  return true;
}

bool EndingSignalPending() {
  return terminateSignal != 0 || hangupSeen != 0;
}

void RestoreDefaultSignals() {
  for (int number : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGTSTP})
    std::signal(number, SIG_DFL);
}

}  // namespace host
