#include "host/console/console_server.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/console/console_shell.h"
#include "host/console/console_socket.h"
#include "host/console/run_directory.h"
#include "host/console/socket_holders.h"
#include "host/system/steady_time.h"
#include "host/system/trace.h"
#include "pc/keyboard.h"

namespace console {

namespace {

constexpr std::size_t kReadChunk = 4096;
// Bounds both the connections taken in one Accept and the chunks read from one console in a turn,
// which makes at most 16 times 4096, or 65536 bytes.
constexpr int kMostAtOnce = 16;
const char* const kNotYourDoor = "this door takes consoles only from its own user and root";

// Sends the refusal if the socket takes it at once, and closes.
void RefuseAtOnce(int fd, const std::string& why) {
  const std::string refusal = Encode(Message::kRefused, why);
  [[maybe_unused]] const ssize_t sent =
      send(fd, refusal.data(), refusal.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  close(fd);
}

bool PeerMayAttach(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  // The kernel supplies these credentials, not the peer's own word; when they cannot be had, the
  // peer is refused.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
  return peer.uid == geteuid() || peer.uid == 0;
}

bool ConsoleIsOff() {
  const char* value = std::getenv("SCRIVLET_CONSOLE");
  return value && std::string(value) == "off";
}

}  // namespace

ConsoleServer::~ConsoleServer() {
  for (Console& console : consoles_)
    close(console.fd);
  RemoveSocket();
}

std::string ConsoleServer::Start(int node) {
  if (listening() || ConsoleIsOff()) return "";
  const std::string directory = RunDirectoryPath();
  if (const std::string problem = PrepareRunDirectory(directory); !problem.empty()) return problem;
  const std::string name = directory + "/node" + std::to_string(node);
  if (Listen(directory, name) || Listen(directory, name + "-" + std::to_string(getpid())))
    return "";
  return "cannot listen on " + name + ": " + std::strerror(errno);
}

bool ConsoleServer::Listen(const std::string& directory, const std::string& path) {
  nameLock_ = ClaimName(directory, path);
  if (nameLock_ < 0) return false;
  directory_ = directory;
  path_ = path;
  listenFd_ = ListenAt(path);
  if (listenFd_ < 0) {
    const int error = errno;
    ReleaseName(directory, path, nameLock_, 0, 0);
    errno = error;
    return false;
  }
  struct stat status {};
  lstat(path.c_str(), &status);
  socketDevice_ = status.st_dev;
  socketInode_ = status.st_ino;
  return true;
}

void ConsoleServer::RemoveSocket() {
  if (listenFd_ < 0) return;
  close(listenFd_);
  listenFd_ = -1;
  ReleaseName(directory_, path_, nameLock_, socketDevice_, socketInode_);
}

void ConsoleServer::AddWaits(host::WaitSet& set) const {
  if (!listening()) return;
  set.Add(listenFd_, POLLIN);
  for (const Console& console : consoles_)
    AddWait(set, console);
}

std::optional<int64_t> ConsoleServer::MsUntilDue() const {
  std::optional<int64_t> due;
  const int64_t now = host::SteadyMs();
  for (const Console& console : consoles_) {
    if (console.closed || console.out.empty()) continue;
    const int64_t stallsIn = std::max<int64_t>(0, console.waitingSinceMs + kStallLimitMs + 1 - now);
    due = std::min(due.value_or(stallsIn), stallsIn);
  }
  return due;
}

void ConsoleServer::AddWait(host::WaitSet& set, const Console& console) {
  set.Add(console.fd, static_cast<short>(POLLIN | (console.out.empty() ? 0 : POLLOUT)));
}

bool ConsoleServer::ConsoleComing(const host::WaitSet* waited) {
  if (waited) return waited->Ready(listenFd_) & POLLIN;
  // Without a finished wait to consult, the listener is polled at most once per kUpdateIntervalMs,
  // which spares a busy door a system call on each Serve.
  const int64_t now = host::SteadyMs();
  if (now - listenerLookedAtMs_ < kUpdateIntervalMs) return false;
  listenerLookedAtMs_ = now;
  return host::PollNow(listenFd_, POLLIN);
}

bool ConsoleServer::ConsoleSent(const Console& console, const host::WaitSet* waited) {
  // A look, not a pass of WaitOnce, which would take a signal's wake-up from the host's own wait.
  const short ready = waited ? waited->Ready(console.fd) : host::PollNow(console.fd, POLLIN);
  return ready & (POLLIN | POLLHUP | POLLERR);
}

void ConsoleServer::Serve(const pc::TextScreen& screen, bool cursorHidden, bool evenIfRecent,
                          const PressKey& press, const Facts& facts, const host::WaitSet* waited) {
  // What a console makes the door do (its keys, its greeting) may reach the host's wait, which
  // serves the consoles: the consoles being served are left alone there.
  if (!listening() || serving_) return;
  serving_ = true;
  struct EndOfServing {
    bool& serving;
    ~EndOfServing() { serving = false; }
  } endOfServing{serving_};
  // Only what the wait found ready is read: a door that waits wakes often, mostly for nothing
  // here.
  if (ConsoleComing(waited)) Accept();
  for (Console& console : consoles_) {
    if (ConsoleSent(console, waited)) Read(console, press, facts);
    Update(console, screen, cursorHidden, evenIfRecent);
    if (!console.out.empty()) Write(console);
  }
  DropClosed();
}

void ConsoleServer::DropClosed() {
  for (Console& console : consoles_) {
    if (!console.closed) continue;
    host::Trace("console ", console.id, " gone");
    close(console.fd);
  }
  std::erase_if(consoles_, [](const Console& console) { return console.closed; });
}

void ConsoleServer::Accept() {
  // Bounded, like reading: a flood of connections cannot keep the door here.
  for (int taken = 0; taken < kMostAtOnce; ++taken) {
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (!PeerMayAttach(fd)) {
      host::Trace("console refused: another user's");
      RefuseAtOnce(fd, kNotYourDoor);
      continue;
    }
    if (consoles_.size() >= kMostConsoles) {
      host::Trace("console refused: ", kMostConsoles, " consoles already");
      RefuseAtOnce(
          fd, "this door takes at most " + std::to_string(kMostConsoles) + " consoles at once");
      continue;
    }
    Console console;
    console.id = nextId_++;
    console.fd = fd;
    host::Trace("console ", console.id, " connected");
    consoles_.push_back(std::move(console));
  }
}

void ConsoleServer::Read(Console& console, const PressKey& press, const Facts& facts) {
  char buffer[kReadChunk];
  // A console that sends without pause gets its turn again at the next wake.
  for (int chunk = 0; chunk < kMostAtOnce && !console.closed; ++chunk) {
    const ssize_t got = recv(console.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) break;
    if (got <= 0) {
      console.closed = true;
      return;
    }
    console.reader.Feed(buffer, static_cast<std::size_t>(got));
    while (!console.closed) {
      const std::optional<Frame> frame = console.reader.Next();
      if (!frame) break;
      Answer(console, *frame, press, facts);
    }
    if (console.reader.broken()) console.closed = true;
  }
}

void ConsoleServer::Answer(Console& console, const Frame& frame, const PressKey& press,
                           const Facts& facts) {
  const bool greeted = console.attached || console.closeWhenSent;
  if (frame.type == Message::kHello && !greeted) return Greet(console, frame.payload, facts);
  // While a console's shell runs, the sysop's keyboard is that shell's.
  if (frame.type == Message::kKeys && console.attached && shellConsole_ != 0)
    return TellShellRuns(console);
  if (frame.type == Message::kKeys && console.attached) return Press(console, frame.payload, press);
  const std::optional<ConsoleSize> size =
      frame.type == Message::kSize && console.attached ? DecodeSize(frame.payload) : std::nullopt;
  if (size) {
    console.size = *size;
    return;
  }
  // Anything else is no console speaking this protocol.
  console.closed = true;
}

void ConsoleServer::Press(Console& console, const std::string& codes, const PressKey& press) {
  for (char code : codes) {
    const uint8_t byte = static_cast<uint8_t>(code);
    // Noted before the key is passed on, so the asker is already known when the door acts on it.
    // The prefix state is kept per console, so a pair split over two messages is still recognised.
    if (console.afterExtended && byte == pc::scan::kAltD) shellAsker_ = console.id;
    console.afterExtended = byte == 0 && !console.afterExtended;
    press(byte);
  }
}

bool ConsoleServer::ShellAsked() const {
  return std::any_of(consoles_.begin(), consoles_.end(), [this](const Console& console) {
    return console.id == shellAsker_ && !console.closed;
  });
}

bool ConsoleServer::RunShell(const host::ProgramCall& call, const Facts& facts) {
  const auto asker =
      std::find_if(consoles_.begin(), consoles_.end(),
                   [this](const Console& console) { return console.id == shellAsker_; });
  shellAsker_ = 0;
  if (asker == consoles_.end()) return false;
  Console& console = *asker;
  shellConsole_ = console.id;
  for (Console& other : consoles_)
    other.toldOfShell = false;
  const ShellEnd end =
      RunShellForConsole(call, {console.fd, console.reader, console.out, console.size},
                         OthersWhileShellRuns(facts), static_cast<int>(kStallLimitMs));
  shellConsole_ = 0;
  console.closed = end.consoleGone;
  if (!end.consoleGone) {
    Queue(console, Encode(Message::kShellEnds, ""));
    console.screenSent = false;
  }
  return end.ran;
}

OtherConsoles ConsoleServer::OthersWhileShellRuns(const Facts& facts) {
  // No console comes or goes meanwhile: the one whose shell runs is held by reference.
  const auto others = [this](auto each) {
    for (Console& other : consoles_)
      if (other.id != shellConsole_ && !other.closed) each(other);
  };
  // Their keys never reach the keyboard (see Answer).
  const PressKey dropped = [](uint8_t) {};
  return {[others](host::WaitSet& set) { others([&set](Console& other) { AddWait(set, other); }); },
          [this, others, dropped, facts](const host::WaitSet& set) {
            others([&](Console& other) {
              if (ConsoleSent(other, &set)) Read(other, dropped, facts);
              if (!other.out.empty()) Write(other);
            });
          }};
}

void ConsoleServer::TellShellRuns(Console& console) {
  if (console.toldOfShell) return;
  console.toldOfShell = true;
  Queue(console,
        Encode(Message::kNotice, "A shell runs for another console: keys typed here are dropped."));
}

void ConsoleServer::Greet(Console& console, const std::string& payload, const Facts& facts) {
  if (payload.size() != 2) {
    console.closed = true;
    return;
  }
  const int version = static_cast<uint8_t>(payload[0]);
  if (version != kProtocolVersion) {
    Queue(console,
          Encode(Message::kRefused, "this door speaks console protocol version " +
                                        std::to_string(kProtocolVersion) +
                                        ", the console version " + std::to_string(version)));
    console.closeWhenSent = true;
    host::Trace("console ", console.id, " refused: protocol version ", version);
    return;
  }
  DoorFacts told = facts();
  told.pid = getpid();
  told.consoles = AttachedCount();
  Queue(console, EncodeWelcome(told));
  if (static_cast<Purpose>(payload[1]) == Purpose::kAttach)
    console.attached = true;
  else
    console.closeWhenSent = true;
  host::Trace("console ", console.id, console.attached ? " attached" : " asked who is on");
}

void ConsoleServer::Update(Console& console, const pc::TextScreen& screen, bool cursorHidden,
                           bool evenIfRecent) {
  // The newest screen goes once the last one is taken: a slow console skips screens.
  if (!console.attached || console.closed || !console.out.empty()) return;
  const bool changed = !console.screenSent || screen.version() != console.sentVersion ||
                       cursorHidden != console.sentCursorHidden;
  const int64_t now = host::SteadyMs();
  // evenIfRecent lifts only the time limit; an unchanged screen is still not sent. A change held
  // back here is not lost, as sentVersion stays old and the next call finds it again.
  if (!changed || (!evenIfRecent && now - console.sentAtMs < kUpdateIntervalMs)) return;
  Queue(console, EncodeScreen(screen, cursorHidden));
  console.screenSent = true;
  console.sentVersion = screen.version();
  console.sentCursorHidden = cursorHidden;
  console.sentAtMs = now;
}

void ConsoleServer::Queue(Console& console, const std::string& message) {
  // The stall clock starts only when the queue was empty, so adding to a stuck queue does not give
  // the console more time.
  if (console.out.empty()) console.waitingSinceMs = host::SteadyMs();
  console.out += message;
}

void ConsoleServer::Write(Console& console) {
  while (!console.closed && !console.out.empty()) {
    const ssize_t sent =
        send(console.fd, console.out.data(), console.out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0 && (errno == EAGAIN || errno == EINTR)) break;
    if (sent <= 0) {
      console.closed = true;
      return;
    }
    console.out.erase(0, static_cast<std::size_t>(sent));
    // Any progress restarts the clock: a slow console is kept, and only one that takes nothing for
    // longer than kStallLimitMs is closed.
    console.waitingSinceMs = host::SteadyMs();
  }
  if (console.out.empty() && console.closeWhenSent) console.closed = true;
  if (!console.out.empty() && host::SteadyMs() - console.waitingSinceMs > kStallLimitMs)
    console.closed = true;
}

int ConsoleServer::AttachedCount() const {
  return static_cast<int>(std::count_if(consoles_.begin(), consoles_.end(),
                                        [](const Console& console) { return console.attached; }));
}

void ConsoleServer::Finish(const pc::TextScreen& screen, bool cursorHidden,
                           const std::string& reason) {
  if (!listening()) return;
  for (Console& console : consoles_) {
    if (!console.attached) {
      // A console with a welcome or refusal still to be sent may finish taking it; one that never
      // got an answer is closed.
      console.closed = !console.closeWhenSent;
      continue;
    }
    console.out += EncodeScreen(screen, cursorHidden) + Encode(Message::kEnd, reason);
    console.closeWhenSent = true;
  }
  // A bounded wait for the last words to go out; a console that does not take them loses them.
  const int64_t until = host::SteadyMs() + kEndFlushMs;
  while (!consoles_.empty() && host::SteadyMs() < until) {
    host::WaitSet set;
    for (const Console& console : consoles_)
      set.Add(console.fd, POLLOUT);
    // The time may run out between the loop's check and this line; the lower bound of 0 avoids a
    // negative timeout, which would wait without limit.
    host::WaitOnce(set, static_cast<int>(std::max<int64_t>(0, until - host::SteadyMs())));
    for (Console& console : consoles_)
      Write(console);
    DropClosed();
  }
  // Consoles still in the list when the time is up are closed by the destructor.
  RemoveSocket();
}

}  // namespace console
