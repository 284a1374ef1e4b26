/*
 * Runs the door binary as a child process and plays the other side of its line. A test fills a
 * scratch directory, builds options and constructs the process object; the forked child arranges
 * its limits, descriptors and environment from those options and then execs. The test then talks
 * over a socket, pipe or pty: one side sends bytes, the other gathers what arrives and searches it
 * for awaited text. Waits are measured against a steady-clock deadline, so a silent door fails a
 * test instead of hanging it. The process object reaps the child, so its exit code can be taken
 * once.
 */
#include "e2e/door_process.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as a wait without end.
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// A negative fd stands for /dev/null. The copy dup2 makes lacks the close-on-exec flag, so a
// descriptor opened with O_CLOEXEC still reaches the door under its new number.
void UseAs(int fd, int target) {
  if (fd < 0) {
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, target);
    close(devNull);
  } else {
    dup2(fd, target);
  }
}

// Limits and the user are set before the door starts, as a board's runner would set them.
bool TakeLimitsAndUser(const DoorOptions& options) {
  if (options.fileSizeLimit) {
    const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  }
  if (!options.user) return true;
  const DoorUser& user = *options.user;
  umask(user.fileModeMask);
  // The order matters: once setuid has given up root, the process may no longer change its groups
  // or gid.
  return setgroups(user.groups.size(), user.groups.data()) == 0 && setgid(user.gid) == 0 &&
         setuid(user.uid) == 0;
}

// In a session of its own, so that the test ends the door with all it started; and it dies with
// the test program, should that be killed first (set after the user, whose change clears it).
[[noreturn]] void StartChild(const DoorOptions& options, pid_t testProgram) {
  // The new session also makes the child the leader of a process group numbered like its pid,
  // which is what kill(-pid_) aims at, and lets it take a controlling terminal below.
  setsid();
  // Setup failures surface as exit codes from Wait: 125 for limits or user, 126 for a lost parent
  // or a failed chdir, 127 for a failed exec.
  if (!TakeLimitsAndUser(options)) _exit(125);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the test program died before the prctl call, no death signal will come; the changed parent
  // pid reveals that.
  if (getppid() != testProgram) _exit(126);
  if (options.passOn >= 0) dup2(options.passOn, 3);
  UseAs(options.standardInput, STDIN_FILENO);
  UseAs(options.standardOutput, STDOUT_FILENO);
  UseAs(options.standardError, STDERR_FILENO);
  // Needs standard input already in place, since that is the terminal being claimed.
  if (options.controllingTerminal) ioctl(STDIN_FILENO, TIOCSCTTY, 0);
  // Runs while the inherited descriptors are still open and before the directory and environment
  // change.
  if (options.lastStep) options.lastStep();
  // Keeps descriptor 3 only when a socket was passed on, so that otherwise the door finds nothing
  // there.
  for (int fd = options.passOn >= 0 ? 4 : 3; fd < 1024; ++fd)
    close(fd);
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
  // Settings inherited from the shell that runs the tests must not steer the door. They go before
  // the options' own variables are set, which would otherwise be wiped too.
  for (int number = 1; number <= 4; ++number)
    unsetenv(("SCRIVLET_COM" + std::to_string(number)).c_str());
  for (const char* variable : {"SCRIVLET_CHARSET", "SCRIVLET_TRACE", "SCRIVLET_TRACE_TEXT"})
    unsetenv(variable);
  for (const auto& [name, value] : options.environment)
    setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> argv = {const_cast<char*>(SCRIVLET_BINARY)};
  for (const std::string& argument : options.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(SCRIVLET_BINARY, argv.data());
  _exit(127);
}

}  // namespace

ScratchDir::ScratchDir() {
  // mkdtemp writes the final name over the X's, so it needs a writable buffer.
  std::string pattern = (std::filesystem::temp_directory_path() / "scrivlet-e2e-XXXXXX").string();
  path_ = mkdtemp(pattern.data());
}

ScratchDir::~ScratchDir() {
  // With an error code passed in, a failed removal is ignored instead of thrown out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::Write(const std::string& name, const std::string& content) const {
  std::filesystem::create_directories((path_ / name).parent_path());
  std::ofstream(path_ / name, std::ios::binary) << content;
}

// A missing file reads as an empty string, the same as an empty one.
std::string ScratchDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Overwrites these three files, so a test that wants a different door.cfg writes its own
// afterwards.
void ScratchDir::WriteBoard() const {
  Write("door.cfg", "GAP\r\n.\r\nSam Sysop\r\nE2E Board\r\n0\r\n");
  Write("svcfg.cfg", "0\r\n9\r\n10\r\n12\r\n11\r\n20\r\n");
  Write("scriv.dat", kBoardPosts);
}

// The position of a line is its meaning here, so lines must not be added or dropped. Time left
// appears twice, in seconds and in minutes: 20 minutes gives 1200 and 20.
void ScratchDir::WriteDoorSys(const std::string& name, int rate, int securityLevel, int minutesLeft,
                              bool ansi) const {
  std::vector<std::string> lines = {"COM1:",
                                    std::to_string(rate),
                                    "8",
                                    "1",
                                    std::to_string(rate),
                                    "Y",
                                    "Y",
                                    "Y",
                                    "Y",
                                    name,
                                    "Springfield",
                                    "555-0100",
                                    "555-0199",
                                    "-",
                                    std::to_string(securityLevel),
                                    "12",
                                    "01/15/95",
                                    std::to_string(minutesLeft * 60),
                                    std::to_string(minutesLeft),
                                    ansi ? "GR" : "NG"};
  while (lines.size() < 35)
    lines.push_back("0");
  lines.insert(lines.end(), {"Alias", "00:00", "Y"});
  std::string content;
  for (const std::string& line : lines)
    content += line + "\r\n";
  Write("DOOR.SYS", content);
}

DoorOptions OnListenLine(const ScratchDir& dir, int port, bool telnet) {
  DoorOptions options;
  options.arguments = {"door.cfg"};
  options.directory = dir.path();
  options.environment["SCRIVLET_COM1"] =
      "listen:" + std::to_string(port) + (telnet ? "+telnet" : "");
  return options;
}

// The variable says fd:3 whatever number the socket has in the test, because the child moves it to
// 3.
DoorOptions OnPassedSocket(const ScratchDir& dir, int socket) {
  DoorOptions options;
  options.arguments = {"door.cfg"};
  options.directory = dir.path();
  options.passOn = socket;
  options.environment["SCRIVLET_COM1"] = "fd:3";
  return options;
}

std::string ListenLineCommand(int port) {
  return "SCRIVLET_COM1=listen:" + std::to_string(port) + " " + SCRIVLET_BINARY + " door.cfg";
}

// AddressSanitizer refuses to start when another library is loaded ahead of it, so that check is
// turned off; options already in the environment are kept in front.
std::map<std::string, std::string> PreloadingEnvironment(const std::string& library) {
  const char* const asanOptions = std::getenv("ASAN_OPTIONS");
  return {
      {"LD_PRELOAD", library},
      {"ASAN_OPTIONS", std::string(asanOptions ? asanOptions : "") + ":verify_asan_link_order=0"}};
}

DoorProcess::DoorProcess(const DoorOptions& options) {
  // Taken before the fork, so the child can compare it with its parent's pid without a race.
  const pid_t testProgram = getpid();
  pid_ = fork();
  if (pid_ == 0) StartChild(options, testProgram);
}

DoorProcess::~DoorProcess() {
  // Once reaped, the pid may belong to another process, so an ended door is not signalled again.
  if (pid_ > 0 && !ended_) {
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

// Gives the exit code, or 128 plus the signal number: a door ended by SIGKILL (9) gives 137. On
// timeout it kills the door's process group, reaps the door and gives nullopt. The status is
// checked before the deadline, so a door that has already ended is reported even with a timeout of
// 0.
std::optional<int> DoorProcess::Wait(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return 128 + WTERMSIG(status);
    }
    if (RemainingMs(deadline) == 0) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      ended_ = true;
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Whatever act sends piles up unread, so the door meets it all together when it resumes. Waiting
// for the stop matters, as kill returns before the signal need have taken effect.
void DoorProcess::WhileStopped(const std::function<void()>& act) {
  kill(pid_, SIGSTOP);
  WaitUntilStopped();
  act();
  kill(pid_, SIGCONT);
}

void DoorProcess::WaitUntilStopped() {
  // Until it has stopped (or ended), leaving its state for Wait.
  siginfo_t info{};
  waitid(P_PID, static_cast<id_t>(pid_), &info, WSTOPPED | WEXITED | WNOWAIT);
}

// False means silence for the whole timeout, end of input or a read error; callers don't tell
// these apart.
bool Transcript::ReadSome(int timeoutMs) {
  pollfd ready{fd_, POLLIN, 0};
  if (poll(&ready, 1, timeoutMs) <= 0) return false;
  char buffer[4096];
  const ssize_t got = read(fd_, buffer, sizeof buffer);
  if (got <= 0) return false;
  if (!telnet_) {
    text_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }
  // The parser's state outlives this call, so a command split between two reads is still put
  // together.
  for (ssize_t i = 0; i < got; ++i)
    TakeTelnet(buffer[i]);
  return true;
}

// The door sends no subnegotiation: a command is IAC and one byte, or IAC, WILL, WONT, DO or DONT
// and an option; IAC IAC is a data byte 0xFF.
void Transcript::TakeTelnet(char byte) {
  // A plain char may be signed, and 0xFF would then compare as -1.
  const auto code = static_cast<unsigned char>(byte);
  switch (telnetState_) {
    case Telnet::kData:
      if (code == 0xFF)
        telnetState_ = Telnet::kCommand;
      else
        text_ += byte;
      break;
    case Telnet::kCommand:
      if (code == 0xFF) {
        text_ += byte;
      } else {
        commands_ += '\xFF';
        commands_ += byte;
      }
      // FF FB 01 goes to commands_ as three bytes and leaves text_ untouched; FF F1 is complete
      // after two.
      telnetState_ = code >= 0xFB && code <= 0xFE ? Telnet::kOption : Telnet::kData;
      break;
    case Telnet::kOption:
      commands_ += byte;
      telnetState_ = Telnet::kData;
      break;
  }
}

// The reference read is to text_ or commands_, which ReadSome extends while this loops. Searching
// resumes just after the last match, so a repeated question must arrive again to be found; a
// failed wait leaves the position alone, and text split over two reads is still matched.
bool Transcript::WaitIn(const std::string& read, std::size_t& searchedUpTo,
                        const std::string& wanted, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const std::size_t found = read.find(wanted, searchedUpTo);
    if (found != std::string::npos) {
      searchedUpTo = found + wanted.size();
      return true;
    }
    if (!ReadSome(RemainingMs(deadline))) return false;
  }
}

bool Transcript::WaitFor(const std::string& text, int timeoutMs) {
  return WaitIn(text_, searchedUpTo_, text, timeoutMs);
}

bool Transcript::WaitForCommand(const std::string& command, int timeoutMs) {
  return WaitIn(commands_, commandsSearchedUpTo_, command, timeoutMs);
}

// The timeout limits each silence, not the total time, so a sender that keeps talking keeps this
// reading.
void Transcript::ReadToEnd(int timeoutMs) {
  while (ReadSome(timeoutMs)) {
  }
}

namespace {

// A door that has ended makes a test fail, not the test program end by SIGPIPE: sockets are
// written without it.
ssize_t WriteWithoutSigpipe(int fd, const char* bytes, std::size_t size) {
  const ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
  // Pipes and ptys are no sockets and refuse send, so they fall back to write.
  if (sent >= 0 || errno != ENOTSOCK) return sent;
  return write(fd, bytes, size);
}

}  // namespace

// Continues after partial writes and gives up quietly on an error; a test notices through its next
// wait or the door's exit code.
void Send(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = WriteWithoutSigpipe(fd, bytes.data() + done, bytes.size() - done);
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

}  // namespace

int ListenOnLoopback(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Port 0 lets the kernel choose a free port, which getsockname then reports.
  sockaddr_in address = Loopback(0);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  // From here a connection completes without accept, so one thread can connect first and accept
  // afterwards.
  listen(fd, 1);
  port = ntohs(address.sin_port);
  return fd;
}

// Below the range the kernel hands out to outgoing connections, so that no test's caller takes
// the port before the door listens on it. The first bind allows no other socket on the port; the
// hold then lets the door's own bind, which asks for address reuse, share it.
FreePort::FreePort() {
  // Seeded by pid so that test programs running side by side try different ports; static so that
  // later objects in one program continue the sequence.
  static std::mt19937 random(static_cast<unsigned>(getpid()));
  while (hold_ < 0) {
    number_ = 20'000 + static_cast<int>(random() % 12'000);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(number_);
    const int reuse = 1;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) == 0)
      hold_ = fd;
    else
      close(fd);
  }
}

FreePort::~FreePort() {
  close(hold_);
}

// Retries while the door is still starting and refuses connections. Each attempt takes a new
// socket, as one whose connect failed can't be relied on for another. Tries at least once, and
// gives -1 when time runs out.
int ConnectTo(int port, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const sockaddr_in address = Loopback(port);
  do {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (RemainingMs(deadline) > 0);
  return -1;
}

namespace {

int PortOf(const sockaddr_in& address) {
  return ntohs(address.sin_port);
}

// What the far end of fd has received and not read yet, from the kernel's table of TCP sockets
// (the far end's entry: its local port is fd's peer's, its remote port fd's own); -1 if absent.
long UnreadByFarEnd(int fd) {
  sockaddr_in own{}, peer{};
  socklen_t size = sizeof own;
  getsockname(fd, reinterpret_cast<sockaddr*>(&own), &size);
  size = sizeof peer;
  getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size);
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    constexpr unsigned kEstablished = 1;
    unsigned localPort = 0, remotePort = 0, state = 0;
    unsigned long sendQueue = 0, receiveQueue = 0;
    // The table's ports are hexadecimal: 21000 stands there as 5208. The starred fields are
    // skipped, which leaves five to count.
    if (std::sscanf(line.c_str(), "%*d: %*x:%x %*x:%x %x %lx:%lx", &localPort, &remotePort, &state,
                    &sendQueue, &receiveQueue) == 5 &&
        state == kEstablished && static_cast<int>(localPort) == PortOf(peer) &&
        static_cast<int>(remotePort) == PortOf(own))
      return static_cast<long>(receiveQueue);
  }
  return -1;
}

// Sent on fd and not yet in the far end's receive queue.
int NotYetDelivered(int fd) {
  int unsent = 0;
  return ioctl(fd, SIOCOUTQ, &unsent) == 0 ? unsent : -1;
}

}  // namespace

bool WaitUntilAllRead(int fd, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Bytes move from the send queue to the far end's receive queue, so they are checked in that
  // order; the other way round, bytes delivered between the two checks would be missed. A -1 from
  // either counts as not yet read, so a vanished far end leads to the timeout. Read means taken
  // from the kernel, not yet acted on.
  while (NotYetDelivered(fd) != 0 || UnreadByFarEnd(fd) != 0) {
    if (RemainingMs(deadline) == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Collects standard output only. The command's exit status is dropped, and a pipe that can't be
// opened gives an empty string.
std::string CommandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
      output.append(buffer, got);
    pclose(pipe);
  }
  return output;
}

}  // namespace e2e
