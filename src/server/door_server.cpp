/*
 * Answers callers on a listening socket and gives each one admitted a door process on a node of
 * its own. RunDoorServer reads the settings, opens the log and the socket, and hands them to
 * DoorServer, whose loop waits once per pass for sockets, doors, signals or the next deadline. A
 * new caller enters waiting_ until the handshake is settled, then moves to served_ with a door,
 * moves to leaving_ with a line of refusal, or is closed at once. A terminate request ends the
 * loop, and Stop then sees the doors out.
 */
#include "server/door_server.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <list>
#include <memory>
#include <string_view>

#include "host/charset/cp437.h"
#include "host/line/rlogin_logon.h"
#include "host/system/host_wait.h"
#include "host/system/print.h"
#include "host/system/signals.h"
#include "host/system/steady_time.h"
#include "server/door_child.h"
#include "server/handshake_peek.h"
#include "server/listen_socket.h"
#include "server/serve_options.h"
#include "server/server_log.h"

namespace server {

namespace {

using namespace std::string_literals;

constexpr int64_t kHandshakeLimitMs = 10'000;  // as the door's own
constexpr int64_t kLeavingMs = 5'000;          // for the caller to read their one line
constexpr int64_t kStopGraceMs = 10'000;       // for the doors to end through their exit
constexpr int64_t kAcceptRetryMs = 1'000;      // after the server ran out of descriptors
// Callers whose handshake is still to come; more wait in the listening socket's queue.
constexpr std::size_t kMostWaiting = 256;
const std::string kBusyLine = "All nodes are busy, please call again later.";
const std::string kEndOfSession = "scrivlet: end of session: ";

// The entry holds the open socket until Drop closes it, Admit gives it to a door, or Leave takes
// it over. Deadlines are steady-clock milliseconds.
struct WaitingCaller {
  int fd;
  std::string address;
  int64_t deadline;
};

// A caller told one line, whose input is read and dropped until they hang up: closed with
// input unread, the socket would be reset and could take the line with it.
struct LeavingCaller {
  int fd;
  int64_t deadline;
};

// Has no socket, because the door holds the connection. Being in served_ is what makes the node
// count as taken.
struct ServedCaller {
  int node;
  std::string address;
  std::string name;  // as the door shows it, in UTF-8
  std::unique_ptr<DoorChild> door;
  int64_t startMs;
  std::string endFacts;  // the door's own end-of-session line, after its name and node
};

std::string Shown(const std::string& cp437) {
  return host::Cp437ToUtf8(cp437);
}

std::string BoardShown(const std::string& tag) {
  return tag.empty() ? "no board tag" : "board [" + Shown(tag) + "]";
}

// A door's line as the log takes it: a control byte shows as "?", so that nothing in it acts on
// the terminal that shows the log.
std::string LogSafe(std::string_view line) {
  std::string safe(line);
  // Bytes from 0x80 up pass, which keeps UTF-8 names whole. The cast is needed where char is
  // signed: 0xC3 would be negative there and count as a control byte.
  for (char& byte : safe)
    if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F) byte = '?';
  return safe;
}

// Takes the raw wait status, which holds an exit code only if no signal ended the process; hence
// the signal is asked for first.
std::string ExitShown(int status) {
  if (WIFSIGNALED(status))
    return "killed by signal "s + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
  return "exit code " + std::to_string(WEXITSTATUS(status));
}

class DoorServer {
 public:
  DoorServer(std::vector<std::string> words, ServeOptions options, ServerLog& log, int listener)
      : words_(std::move(words)), options_(std::move(options)), log_(log), listener_(listener) {}

  int Run() {
    while (!stopping_)
      Pass();
    Stop();
    return 0;
  }

 private:
  void Pass() {
    host::WaitSet set;
    // With the waiting list full or accepting paused, the listener is left out of the wait; a
    // queued connection would otherwise end each wait at once.
    const bool accepting = waiting_.size() < kMostWaiting && SteadyNow() >= acceptPausedUntil_;
    if (accepting) set.Add(listener_, POLLIN);
    for (const WaitingCaller& caller : waiting_)
      set.Add(caller.fd, POLLIN | POLLRDHUP);
    for (const LeavingCaller& caller : leaving_)
      set.Add(caller.fd, POLLIN | POLLRDHUP);
    for (const ServedCaller& caller : served_)
      caller.door->AddWait(set);
    const bool signalled = host::WaitOnce(set, TimeToNextDeadline());
    if (signalled) TakeSignals();
    // What else this pass found is left alone, as Stop deals with all the lists itself.
    if (stopping_) return;
    // Doors that ended free their nodes before the callers of the same pass ask for one. New
    // callers come last: a descriptor closed in this pass may come back as theirs, and what
    // the pass saw on its old holder is not theirs.
    LookAtDoors(set, signalled);
    LookAtWaiting(set);
    LookAtLeaving(set);
    if (set.Ready(listener_)) AcceptCallers();
  }

  static int64_t SteadyNow() { return host::SteadyMs(); }

  // The wait in milliseconds, or -1 for no limit when nothing is due. Running doors have no
  // deadline here.
  int TimeToNextDeadline() const {
    // A pause that is over must not count: its time lies in the past and would turn every wait
    // into 0.
    int64_t next = acceptPausedUntil_ > SteadyNow() ? acceptPausedUntil_ : INT64_MAX;
    for (const WaitingCaller& caller : waiting_)
      next = std::min(next, caller.deadline);
    for (const LeavingCaller& caller : leaving_)
      next = std::min(next, caller.deadline);
    if (next == INT64_MAX) return -1;
    // A deadline already passed gives 0, since a negative number would read as no limit.
    return static_cast<int>(std::max<int64_t>(0, next - SteadyNow()));
  }

  void TakeSignals() {
    if (host::TakeTerminateRequest() != 0) stopping_ = true;
    if (host::TakeHangup()) RereadSettings();
  }

  // New callers get the new settings; the doors running keep theirs.
  void RereadSettings() {
    // Parsed into a separate object, so that an error here or in opening the log leaves the
    // settings in use whole.
    ServeOptions reread = ParseServeOptions(words_);
    if (!reread.error.empty()) {
      log_.Line("settings not re-read, the old ones stay: " + reread.error);
      return;
    }
    if (const std::string error = log_.Open(reread.logPath); !error.empty()) {
      log_.Line("settings not re-read, the old ones stay: " + error);
      return;
    }
    if (ShownAddress(reread.listen.host, reread.listen.port) !=
        ShownAddress(options_.listen.host, options_.listen.port))
      log_.Line("the listen address changes only when the server starts again");
    // The listening socket stays open as it was, so the address in use is kept, and the next
    // re-read compares against it.
    reread.listen = options_.listen;
    options_ = std::move(reread);
    log_.Line("settings re-read: nodes 1-" + std::to_string(options_.nodes) + ", " +
              std::to_string(options_.perAddress) + " per address");
  }

  // Callers in leaving_ do not count, so a refusal takes up no place. With a limit of 2, one
  // waiting and one served caller make AcceptCallers refuse the third.
  int CallersFrom(const std::string& address) const {
    const auto same = [&](const auto& caller) { return caller.address == address; };
    return static_cast<int>(std::count_if(waiting_.begin(), waiting_.end(), same) +
                            std::count_if(served_.begin(), served_.end(), same));
  }

  void AcceptCallers() {
    while (waiting_.size() < kMostWaiting) {
      Accepted accepted = AcceptCaller(listener_);
      // The connection may still be queued after a failure, so the pause keeps the loop from
      // failing and logging without rest. A negative descriptor with no error ends the round
      // quietly.
      if (accepted.error != 0) {
        log_.Line("cannot accept a caller: "s + std::strerror(accepted.error));
        acceptPausedUntil_ = SteadyNow() + kAcceptRetryMs;
      }
      if (accepted.fd < 0) return;
      if (CallersFrom(accepted.address) >= options_.perAddress) {
        log_.Line("refused " + accepted.address + ": already " +
                  std::to_string(options_.perAddress) + " callers from this address");
        Leave(accepted.fd, kBusyLine);
        continue;
      }
      waiting_.push_back({accepted.fd, accepted.address, SteadyNow() + kHandshakeLimitMs});
    }
  }

  void LookAtWaiting(const host::WaitSet& set) {
    for (auto caller = waiting_.begin(); caller != waiting_.end();) {
      if (HandshakeSettled(*caller, set))
        caller = waiting_.erase(caller);
      else
        ++caller;
    }
  }

  // True once the caller no longer waits: served, refused or gone.
  bool HandshakeSettled(const WaitingCaller& caller, const host::WaitSet& set) {
    const short ready = set.Ready(caller.fd);
    if (ready == 0) {
      if (SteadyNow() < caller.deadline) return false;
      return Drop(caller, "no RLogin handshake within 10 seconds");
    }
    host::RloginHandshake handshake;
    switch (PeekHandshake(caller.fd, ready & (POLLRDHUP | POLLHUP | POLLERR), handshake)) {
      case PeekResult::kWaiting:
        return false;
      case PeekResult::kMalformed:
        return Drop(caller, "not an RLogin handshake");
      case PeekResult::kGone:
        return Drop(caller, "hung up before the end of the handshake");
      case PeekResult::kComplete:
        Admit(caller, handshake);
        return true;
    }
    return true;
  }

  // Closes without a word to the caller, unlike Leave. It returns true so that HandshakeSettled
  // can pass the result straight on.
  bool Drop(const WaitingCaller& caller, const std::string& why) {
    log_.Line("refused " + caller.address + ": " + why);
    close(caller.fd);
    return true;
  }

  // With nodes 1 and 3 taken out of 4 the answer is 2; with all taken it is 0. After a re-read
  // lowers the count, a door on a higher node runs on, but that node is not given out again.
  int LowestFreeNode() const {
    for (int node = 1; node <= options_.nodes; ++node)
      if (std::none_of(served_.begin(), served_.end(),
                       [node](const ServedCaller& caller) { return caller.node == node; }))
        return node;
    return 0;
  }

  // Settles the caller one way or the other: each refusal hands the socket to Leave, and success
  // hands it to a door. The caller's entry in waiting_ is erased by LookAtWaiting afterwards, so
  // the socket must not be used through it again.
  void Admit(const WaitingCaller& caller, const host::RloginHandshake& handshake) {
    const host::RloginVerdict verdict = host::JudgeRloginHandshake(handshake, options_.door);
    const std::string who = caller.address + ", " + BoardShown(verdict.boardTag);
    if (!verdict.logon) {
      log_.Line("refused " + who + ": " + verdict.refusal);
      Leave(caller.fd, verdict.refusal);
      return;
    }
    const std::string name = Shown(verdict.logon->userName);
    const int node = LowestFreeNode();
    if (node == 0) {
      log_.Line("refused " + who + ", " + name + ": every node is busy");
      Leave(caller.fd, kBusyLine);
      return;
    }
    auto door = std::make_unique<DoorChild>(caller.fd, DoorArguments(options_, node));
    if (!door->started()) {
      log_.Line("refused " + who + ", " + name + ": " + door->error());
      Leave(caller.fd, kBusyLine);
      return;
    }
    // The door has its own copies as standard input and output. Were this one kept open, the
    // caller would see no end of the connection when the door exits.
    close(caller.fd);  // the door's now
    log_.Line("node " + std::to_string(node) + " start: " + who + ", " + name);
    served_.push_back({node, caller.address, name, std::move(door), SteadyNow(), ""});
  }

  // The answer to the handshake and the one line; then the caller is let go.
  void Leave(int fd, const std::string& line) {
    // The s suffix keeps the leading zero byte; as a plain literal it would end the string at once
    // and be lost.
    const std::string text = "\0"s + line + "\r\n";
    // One try that does not block, so a slow caller cannot hold up the others. MSG_NOSIGNAL turns
    // a lost connection into an error in place of SIGPIPE. The result is not needed, as the caller
    // is let go either way.
    [[maybe_unused]] const ssize_t sent =
        send(fd, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    // Ends only the sending side: the caller sees the end after the line, while their input can
    // still be read and dropped.
    shutdown(fd, SHUT_WR);
    leaving_.push_back({fd, SteadyNow() + kLeavingMs});
  }

  void LookAtLeaving(const host::WaitSet& set) {
    for (auto caller = leaving_.begin(); caller != leaving_.end();) {
      if (HasLeft(*caller, set.Ready(caller->fd))) {
        close(caller->fd);
        caller = leaving_.erase(caller);
      } else {
        ++caller;
      }
    }
  }

  static bool HasLeft(const LeavingCaller& caller, short ready) {
    if (ready == 0) return SteadyNow() >= caller.deadline;
    char dropped[4096];
    ssize_t got;
    while ((got = recv(caller.fd, dropped, sizeof dropped, MSG_DONTWAIT)) > 0) {
    }
    // 0 means the caller has hung up. An input that is merely empty for now, or an interrupted
    // read, keeps them in the list; other errors count as gone.
    return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
  }

  void LookAtDoors(const host::WaitSet& set, bool signalled) {
    for (auto caller = served_.begin(); caller != served_.end();) {
      if (set.Ready(caller->door->errorsFd())) TakeDoorsLines(*caller, false);
      if (caller->door->MayHaveEnded(set, signalled) && caller->door->Ended()) {
        // Must come before the erase, which destroys the DoorChild, closes its pipe and frees the
        // node.
        TellEnd(*caller);
        caller = served_.erase(caller);
      } else {
        ++caller;
      }
    }
  }

  // Logs the door's lines under its node, but holds back its end-of-session line for TellEnd, so
  // that the end makes one log line.
  void TakeDoorsLines(ServedCaller& caller, bool atEnd) {
    for (const std::string& line : caller.door->TakeLines(atEnd)) {
      if (line.starts_with(kEndOfSession)) {
        caller.endFacts = LogSafe(line.substr(kEndOfSession.size()));
        const std::string known = caller.name + ", node " + std::to_string(caller.node) + ", ";
        // The log line names the node itself, and its start line gave the name: for Ann on node 2,
        // "Ann, node 2, 14 min" becomes "14 min". Text that begins otherwise stays whole.
        if (caller.endFacts.starts_with(known)) caller.endFacts.erase(0, known.size());
      } else {
        const std::string_view text = line;
        log_.Line("node " + std::to_string(caller.node) + ": " +
                  LogSafe(text.starts_with("scrivlet: ") ? text.substr(10) : text));
      }
    }
  }

  // Reads the pipe a last time, now with a last line that has no line end, since the
  // end-of-session line may still be in it.
  void TellEnd(ServedCaller& caller) {
    TakeDoorsLines(caller, true);
    const int status = caller.door->status();
    std::string facts = caller.endFacts;
    // Without the door's own line the time is counted here in whole minutes: 150,000 ms gives 2
    // min. With it, the exit is added only when it was not a plain code 0.
    if (facts.empty())
      facts = std::to_string((SteadyNow() - caller.startMs) / 60'000) +
              " min, the door told no end of session: " + ExitShown(status);
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      facts += " (" + ExitShown(status) + ")";
    log_.Line("node " + std::to_string(caller.node) + " end: " + facts);
  }

  // Each door ends through its exit procedure, as on a lost carrier; one that has not within
  // the grace is killed with what it started.
  void Stop() {
    close(listener_);
    // The entries stay in the lists with closed descriptors, which does no harm only because Stop
    // looks at neither list again.
    for (const WaitingCaller& caller : waiting_)
      close(caller.fd);
    for (const LeavingCaller& caller : leaving_)
      close(caller.fd);
    log_.Line("stopping: telling " + std::to_string(served_.size()) + " doors to end");
    for (const ServedCaller& caller : served_)
      caller.door->Signal(SIGTERM);
    const int64_t until = SteadyNow() + kStopGraceMs;
    while (!served_.empty() && SteadyNow() < until) {
      host::WaitSet set;
      for (const ServedCaller& caller : served_)
        caller.door->AddWait(set);
      const bool signalled = host::WaitOnce(set, static_cast<int>(until - SteadyNow()));
      // Takes a repeated terminate request and drops the answer, as the stop is already under way.
      if (signalled) host::TakeTerminateRequest();
      LookAtDoors(set, signalled);
    }
    // The door leads a session of its own, so its pid is also its process group, and the negative
    // number reaches what it started there. The test matters: pid() is -1 with no child, and
    // negated that would name process 1.
    for (const ServedCaller& caller : served_)
      if (caller.door->pid() > 0) kill(-caller.door->pid(), SIGKILL);
    // Waits without limit, since the remaining doors have been sent SIGKILL. Each still gets its
    // end line through LookAtDoors before the log says stopped.
    while (!served_.empty()) {
      host::WaitSet set;
      for (const ServedCaller& caller : served_)
        caller.door->AddWait(set);
      host::WaitOnce(set, -1);
      LookAtDoors(set, true);
    }
    log_.Line("stopped");
  }

  std::vector<std::string> words_;
  ServeOptions options_;
  // Belongs to RunDoorServer, where it is declared before the server and so outlives it.
  ServerLog& log_;
  int listener_;
  bool stopping_ = false;
  int64_t acceptPausedUntil_ = 0;
  std::list<WaitingCaller> waiting_;
  std::list<LeavingCaller> leaving_;
  std::list<ServedCaller> served_;
};

}  // namespace

// Returns 1 when the settings, the log or the listening socket fail. These problems are printed,
// not logged, as the log may not be open yet.
int RunDoorServer(const std::vector<std::string>& words) {
  ServeOptions options = ParseServeOptions(words);
  if (!options.error.empty()) {
    host::PrintProblem(options.error);
    return 1;
  }
  ServerLog log;
  if (const std::string error = log.Open(options.logPath); !error.empty()) {
    host::PrintProblem("--serve: " + error);
    return 1;
  }
  const Listening listening = ListenOn(options.listen);
  if (!listening.error.empty()) {
    host::PrintProblem("--serve: " + listening.error);
    return 1;
  }
  host::InstallSignalHandlers();
  // Must come before the options are moved into the server below.
  log.Line("serving on " + ShownAddress(options.listen.host, listening.port) + ", nodes 1-" +
           std::to_string(options.nodes));
  DoorServer server(words, std::move(options), log, listening.fd);
  return server.Run();
}

}  // namespace server
