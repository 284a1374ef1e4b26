#include "host/console/console_shell.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "host/system/child_watch.h"
#include "host/system/host_wait.h"
#include "host/system/program_runner.h"
#include "host/system/signals.h"
#include "host/system/steady_time.h"
#include "host/system/trace.h"

namespace console {

namespace {

constexpr std::size_t kChunk = 4096;
constexpr std::size_t kMostQueued = 64 * 1024;
constexpr int kExitCannotRun = 127;
constexpr int kHangupGraceMs = 2000;

void SetSize(int master, ConsoleSize size) {
  winsize window{};
  window.ws_col = static_cast<unsigned short>(size.columns);
  window.ws_row = static_cast<unsigned short>(size.rows);
  ioctl(master, TIOCSWINSZ, &window);
}

[[noreturn]] void ExecOnPty(const host::ProgramCall& call, const char* slaveName) {
  setsid();
  // The first terminal a session leader opens becomes its controlling terminal.
  const int slave = open(slaveName, O_RDWR);
  if (slave < 0) _exit(kExitCannotRun);
  for (int fd = 0; fd <= 2; ++fd)
    dup2(slave, fd);
  if (slave > 2) close(slave);
  host::RestoreDefaultSignals();
  host::ExecProgram(call);
  const std::string why = "cannot run " + call.path + "\r\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, why.data(), why.size());
  _exit(kExitCannotRun);
}

// The shell's end; a shell still there after the hang-up is killed.
int WaitForShell(pid_t child) {
  host::ChildWatch watch(child);
  if (!watch.EndsWithin(kHangupGraceMs)) {
    host::Trace("child ", child, ": SIGKILL, still there ", kHangupGraceMs, " ms after SIGHUP");
    kill(-child, SIGKILL);
    watch.EndsWithin(-1);
  }
  return watch.status();
}

class Relay {
 public:
  Relay(int master, ConsoleLink link, const OtherConsoles& others, int stallLimitMs)
      : master_(master), link_(link), others_(others), stallLimitMs_(stallLimitMs) {}

  // Until the shell closes its terminal or the console goes: true when the console went.
  bool Run() {
    lastProgressMs_ = host::SteadyMs();
    for (;;) {
      const bool roomForOutput = link_.out.size() < kMostQueued;
      host::WaitSet set;
      set.Add(master_, static_cast<short>(roomForOutput ? POLLIN : 0));
      set.Add(link_.fd, static_cast<short>(POLLIN | (link_.out.empty() ? 0 : POLLOUT)));
      others_.addWaits(set);
      // A signal only wakes the wait: the door answers it once the shell has ended.
      host::WaitOnce(set, 1000);
      others_.serve(set);
      if ((set.Ready(master_) & (POLLIN | POLLHUP | POLLERR)) && !FromShell()) return !Flush(true);
      if ((set.Ready(link_.fd) & (POLLIN | POLLHUP | POLLERR)) && !FromConsole()) return true;
      if (!Flush(false)) return true;
    }
  }

 private:
  bool FromShell() {
    char buffer[kChunk];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (got <= 0) return false;
    link_.out += Encode(Message::kShellOutput, std::string(buffer, static_cast<std::size_t>(got)));
    return true;
  }

  bool FromConsole() {
    char buffer[kChunk];
    const ssize_t got = recv(link_.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (got <= 0) return false;
    link_.reader.Feed(buffer, static_cast<std::size_t>(got));
    while (const std::optional<Frame> frame = link_.reader.Next())
      if (!Take(*frame)) return false;
    return !link_.reader.broken();
  }

  bool Take(const Frame& frame) {
    if (frame.type == Message::kShellInput) return WriteToShell(frame.payload);
    if (frame.type == Message::kKeys) return true;  // sent before the console knew of the shell
    const std::optional<ConsoleSize> size =
        frame.type == Message::kSize ? DecodeSize(frame.payload) : std::nullopt;
    if (!size) return false;
    link_.size = *size;
    SetSize(master_, *size);
    return true;
  }

  bool WriteToShell(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t written = write(master_, bytes.data() + done, bytes.size() - done);
      if (written < 0 && errno == EINTR) continue;
      // A shell that has gone takes nothing more; its end is read from the terminal.
      if (written <= 0) return true;
      done += static_cast<std::size_t>(written);
    }
    return true;
  }

  // Sends what is queued; false when the console has taken nothing for too long or is gone.
  // finalWait: the shell has ended, so the console gets a bounded time for the rest.
  bool Flush(bool finalWait) {
    const int64_t until = host::SteadyMs() + (finalWait ? stallLimitMs_ : 0);
    do {
      const ssize_t sent =
          send(link_.fd, link_.out.data(), link_.out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (sent > 0) {
        link_.out.erase(0, static_cast<std::size_t>(sent));
        lastProgressMs_ = host::SteadyMs();
      } else if (sent < 0 && errno != EAGAIN && errno != EINTR) {
        return false;
      } else if (finalWait && !link_.out.empty()) {
        host::WaitSet set;
        set.Add(link_.fd, POLLOUT);
        host::WaitOnce(set, 100);
      }
    } while (finalWait && !link_.out.empty() && host::SteadyMs() < until);
    return link_.out.empty() || host::SteadyMs() - lastProgressMs_ <= stallLimitMs_;
  }

  int master_;
  ConsoleLink link_;
  const OtherConsoles& others_;
  int stallLimitMs_;
  int64_t lastProgressMs_ = 0;
};

}  // namespace

ShellEnd RunShellForConsole(const host::ProgramCall& call, ConsoleLink link,
                            const OtherConsoles& others, int stallLimitMs) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return {};
  const char* slaveName = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
  if (!slaveName) {
    close(master);
    return {};
  }
  SetSize(master, link.size);
  const pid_t child = fork();
  if (child == 0) ExecOnPty(call, slaveName);
  if (child < 0) {
    close(master);
    return {};
  }
  host::Trace("child ", child, " started on a console's terminal: ", call.path);
  link.out += Encode(Message::kShellBegins, "");
  ShellEnd end;
  end.consoleGone = Relay(master, link, others, stallLimitMs).Run();
  // Closing the terminal hangs the shell up when the console went first.
  close(master);
  host::Trace("child ", child, ": SIGHUP, its terminal is closed");
  kill(-child, SIGHUP);
  const int status = WaitForShell(child);
  end.ran = !(WIFEXITED(status) && WEXITSTATUS(status) == kExitCannotRun);
  return end;
}

}  // namespace console
