/*
 * Turns a parsed line form into an open device with one interface for reading, writing, modem
 * lines and release. Connections made here are closed on release, while descriptors received from
 * the board stay open and only get their flags and terminal settings back. A terminal opened by
 * path is locked, made exclusive and finally closed. OpenLineDevice serves all forms but listen:,
 * which needs ListenForCaller once and then AcceptCaller until it returns a device. Release may
 * run more than once, as the destructors call it again.
 */
#include "host/line/line_device.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "host/line/line_lock.h"
#include "host/line/tty_settings.h"
#include "host/system/host_wait.h"
#include "host/system/signals.h"

namespace host {

namespace {

constexpr int kConnectTimeoutMs = 10'000;

std::string ErrorText(int error) {
  return std::strerror(error);
}

// O_NONBLOCK on descriptors we share with the board, put back as they were at exit. All flags
// are noted before any is changed: standard input and output may share one open file. A
// descriptor for both ways (a socket) is noted once.
class NonBlocking {
 public:
  explicit NonBlocking(std::vector<int> fds) {
    for (int fd : fds)
      if (std::none_of(saved_.begin(), saved_.end(),
                       [fd](auto saved) { return saved.first == fd; }))
        saved_.emplace_back(fd, fcntl(fd, F_GETFL));
    // A descriptor whose flags could not be read is kept with -1 and left untouched, here and in
    // Restore.
    for (auto [fd, flags] : saved_)
      if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  }
  void Restore() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
      if (it->second >= 0) fcntl(it->first, F_SETFL, it->second);
    // Emptying the list makes a second Restore do nothing, so flags changed later by others are
    // not overwritten.
    saved_.clear();
  }

 private:
  std::vector<std::pair<int, int>> saved_;
};

// A connection we made: closed at exit.
class SocketDevice : public LineDevice {
 public:
  explicit SocketDevice(int fd) : fd_(fd) {
    const int on = 1;
    // Sends small writes at once; otherwise single keystrokes and short prompts could be held back
    // until earlier data is acknowledged.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  ~SocketDevice() override { Release(); }
  int inputFd() const override { return fd_; }
  int outputFd() const override { return fd_; }
  void Release() override {
    if (fd_ >= 0) close(fd_);
    // The destructor calls Release again, and by then the same number may belong to another open
    // file, so it must not be closed twice.
    fd_ = -1;
  }

 private:
  int fd_;
};

// A descriptor the board gave us (stdio, fd:N) that is no terminal: left open at exit.
class BorrowedStreamDevice : public LineDevice {
 public:
  BorrowedStreamDevice(int input, int output)
      : input_(input), output_(output), flags_({input, output}) {}
  ~BorrowedStreamDevice() override { Release(); }
  int inputFd() const override { return input_; }
  int outputFd() const override { return output_; }
  void Release() override { flags_.Restore(); }

 private:
  int input_, output_;
  NonBlocking flags_;
};

// A terminal device: a serial port or a pty, ours (a path: locked, opened exclusively) or the
// board's (stdio, fd:N).
class TtyDevice : public LineDevice {
 public:
  // modemLines: the device's DCD and CTS count (a path or fd: on a real serial port).
  TtyDevice(int input, int output, bool modemLines, std::unique_ptr<LineLock> ownLock = nullptr)
      : LineDevice(modemLines),
        input_(input),
        output_(output),
        lock_(std::move(ownLock)),
        flags_({input, output}) {
    inputSettings_.MakeRaw(input_);
    // When input and output are one descriptor, inputSettings_ alone handles it.
    if (output_ != input_) outputSettings_.MakeRaw(output_);
  }
  ~TtyDevice() override { Release(); }
  int inputFd() const override { return input_; }
  int outputFd() const override { return output_; }
  // A device without modem lines reports carrier and clear-to-send as always on, so the query to
  // the driver is skipped.
  bool ModemCarrier() override { return !hasModemLines() || ModemLineSet(input_, TIOCM_CAR); }
  bool ClearToSend() override { return !hasModemLines() || ModemLineSet(input_, TIOCM_CTS); }
  void SetModemControl(bool dtr, bool rts) override {
    if (!hasModemLines()) return;
    SetModemLine(input_, TIOCM_DTR, dtr);
    SetModemLine(input_, TIOCM_RTS, rts);
  }
  void SetRate(uint32_t bitsPerSecond) override { inputSettings_.SetRate(bitsPerSecond); }
  // The order matters: output is drained while the door's settings still apply, then settings and
  // flags go back while the descriptors are valid. A device of our own is closed before its lock
  // is dropped, so the next holder of the lock does not find it still open here. The -1 at the end
  // turns later calls into no-ops.
  void Release() override {
    if (input_ < 0) return;
    tcdrain(output_);
    outputSettings_.Restore();
    inputSettings_.Restore();
    flags_.Restore();
    if (lock_) {
      // Exclusive mode belongs to the terminal rather than to this descriptor, so it is lifted
      // explicitly.
      ioctl(input_, TIOCNXCL);
      close(input_);
      lock_.reset();
    }
    input_ = output_ = -1;
  }

 private:
  int input_, output_;
  std::unique_ptr<LineLock> lock_;  // set when the device is ours
  NonBlocking flags_;
  TtySettings inputSettings_, outputSettings_;
};

// Waits for fd to become writable; SIGTERM ends the wait by throwing OpenInterrupted.
bool WaitForConnection(int fd, int timeoutMs) {
  // Each wake-up waits only for what is left of this deadline. A signal that is not a terminate
  // request therefore costs another round but does not extend the timeout.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    WaitSet set;
    set.Add(fd, POLLOUT);
    if (WaitOnce(set, static_cast<int>(left)) && TakeTerminateRequest()) throw OpenInterrupted{};
    if (set.Ready(fd)) return true;
  }
}

// The caller owns the returned list and must free it with freeaddrinfo. Both IPv4 and IPv6
// addresses may be in it.
addrinfo* Resolve(const LineForm& form, bool passive) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = passive ? AI_PASSIVE : 0;
  addrinfo* found = nullptr;
  const int error =
      getaddrinfo(form.address.c_str(), std::to_string(form.port).c_str(), &hints, &found);
  if (error != 0) throw LineError("cannot find " + form.address + ": " + gai_strerror(error));
  return found;
}

int ConnectOne(const addrinfo& address) {
  const int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                        address.ai_protocol);
  if (fd < 0) throw LineError("cannot make a socket: " + ErrorText(errno));
  // On a non-blocking socket EINPROGRESS is the normal answer: the connection is still being made
  // and its outcome is read below.
  if (connect(fd, address.ai_addr, address.ai_addrlen) != 0 && errno != EINPROGRESS) {
    // Saved first because close may change errno.
    const int error = errno;
    close(fd);
    throw LineError("cannot connect: " + ErrorText(error));
  }
  if (!WaitForConnection(fd, kConnectTimeoutMs)) {
    close(fd);
    throw LineError("no connection within 10 seconds");
  }
  // A socket becomes writable when a connection fails as well as when it succeeds; SO_ERROR tells
  // the two apart.
  int error = 0;
  socklen_t size = sizeof error;
  getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
  if (error != 0) {
    close(fd);
    throw LineError("cannot connect: " + ErrorText(error));
  }
  return fd;
}

// Tries the addresses in the order the resolver gave and keeps the first that connects. Each
// attempt has its own 10 seconds, so a name with two silent addresses can take 20. If all fail,
// the error thrown is that of the last one.
std::unique_ptr<LineDevice> Connect(const LineForm& form) {
  addrinfo* found = Resolve(form, false);
  std::string lastError = "no address";
  for (addrinfo* address = found; address; address = address->ai_next) {
    try {
      const int fd = ConnectOne(*address);
      freeaddrinfo(found);
      return std::make_unique<SocketDevice>(fd);
    } catch (const LineError& error) {
      lastError = error.what();
    } catch (...) {
      // Anything but a LineError, such as OpenInterrupted, stops the search at once instead of
      // moving to the next address; the list is freed on the way out.
      freeaddrinfo(found);
      throw;
    }
  }
  freeaddrinfo(found);
  throw LineError(lastError);
}

}  // namespace

// Binds the first address found only. The caller owns the returned descriptor, which is
// non-blocking so that AcceptCaller returns at once.
int ListenForCaller(const LineForm& form) {
  addrinfo* found = Resolve(form, true);
  const int fd = socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                        found->ai_protocol);
  const int on = 1;
  // The && chain stops at the first failing call, so errno still belongs to that call when it is
  // saved, before freeaddrinfo can disturb it.
  const bool ready = fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                     bind(fd, found->ai_addr, found->ai_addrlen) == 0 && listen(fd, 1) == 0;
  const int error = errno;
  freeaddrinfo(found);
  if (!ready) {
    if (fd >= 0) close(fd);
    throw LineError("cannot listen: " + ErrorText(error));
  }
  return fd;
}

// Returns nullptr when nobody is waiting, when a signal interrupted the call or when the caller
// hung up before being accepted; the listener is still good and can be tried again. Other errors
// throw.
std::unique_ptr<LineDevice> AcceptCaller(int listener) {
  const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd >= 0) return std::make_unique<SocketDevice>(fd);
  if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED)
    throw LineError("cannot accept a caller: " + ErrorText(errno));
  return nullptr;
}

std::string PeerAddress(int fd) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  char host[NI_MAXHOST], port[NI_MAXSERV];
  // The numeric flags avoid a name lookup, which could hold up the door.
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 ||
      getnameinfo(reinterpret_cast<sockaddr*>(&peer), size, host, sizeof host, port, sizeof port,
                  NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return "an unknown address";
  return std::string(host) + " port " + port;
}

namespace {

// Locked before it is opened: opening a serial port can disturb a call on it.
std::unique_ptr<LineDevice> OpenPath(const LineForm& form) {
  // Held by a unique_ptr so that every throw below gives it up; on success it moves into the
  // device.
  auto lock = std::make_unique<LineLock>(form.path);
  // O_NOCTTY keeps the line from becoming the door's controlling terminal, and O_NONBLOCK keeps
  // open from waiting for carrier on a serial port.
  const int fd = open(form.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == EBUSY)
    throw LineError("line busy: " + form.path + " is open exclusively elsewhere");
  if (fd < 0) throw LineError("cannot open " + form.path + ": " + ErrorText(errno));
  if (!isatty(fd)) {
    close(fd);
    throw LineError(form.path + " is not a serial port or a pty");
  }
  // Programs that do not honour the lock file are kept out too (all but root's).
  ioctl(fd, TIOCEXCL);
  return std::make_unique<TtyDevice>(fd, fd, HasModemLines(fd), std::move(lock));
}

// Compares device numbers rather than descriptor numbers, so a duplicate or a separately opened
// descriptor for the same terminal is recognised too.
bool IsSysopTerminal(int fd, const OpenContext& context) {
  struct stat status {};
  return context.terminalPresent && fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) &&
         status.st_rdev == context.terminalDevice;
}

std::unique_ptr<LineDevice> AdoptFd(const LineForm& form, const OpenContext& context) {
  struct stat status {};
  if (fstat(form.fd, &status) != 0)
    throw LineError("descriptor " + std::to_string(form.fd) + " is not open");
  if (!S_ISSOCK(status.st_mode) && !S_ISCHR(status.st_mode))
    throw LineError("descriptor " + std::to_string(form.fd) +
                    " is neither a socket nor a character device");
  if (IsSysopTerminal(form.fd, context))
    throw LineError("descriptor " + std::to_string(form.fd) + " is the sysop's terminal");
  // Terminals need raw mode and may have modem lines; sockets and other character devices need
  // only the non-blocking flag.
  if (isatty(form.fd)) return std::make_unique<TtyDevice>(form.fd, form.fd, HasModemLines(form.fd));
  return std::make_unique<BorrowedStreamDevice>(form.fd, form.fd);
}

std::unique_ptr<LineDevice> OpenStdio() {
  // Standard input alone decides the kind of device. Modem lines are not consulted for stdio, even
  // if it is a serial port.
  if (isatty(STDIN_FILENO)) return std::make_unique<TtyDevice>(STDIN_FILENO, STDOUT_FILENO, false);
  return std::make_unique<BorrowedStreamDevice>(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace

std::unique_ptr<LineDevice> OpenLineDevice(const LineForm& form, const OpenContext& context) {
  switch (form.kind) {
    case LineKind::kPath:
      return OpenPath(form);
    case LineKind::kTcp:
      return Connect(form);
    case LineKind::kListen:
      throw LineError("a listen: line opens by waiting for its caller");
    case LineKind::kFd:
      return AdoptFd(form, context);
    case LineKind::kStdio:
      break;
  }
  return OpenStdio();
}

// An fd: line gives false here even when it names the terminal; AdoptFd refuses that case with an
// error.
bool SharesTerminal(const LineForm& form, const OpenContext& context) {
  if (!context.terminalPresent) return false;
  if (form.kind == LineKind::kStdio) return true;
  struct stat status {};
  return form.kind == LineKind::kPath && stat(form.path.c_str(), &status) == 0 &&
         S_ISCHR(status.st_mode) && status.st_rdev == context.terminalDevice;
}

}  // namespace host
