/*
 * Drives a private tmux server through shell commands: each key press, screen read and query is
 * one run of the tmux client, addressed by a socket name of the session's own. The exit code takes
 * another path, a status file that the pane's shell writes and WaitForEnd polls. SysopAndCaller
 * builds on this by starting the door in such a session and connecting a caller to its port.
 */
#include "e2e/tmux_session.h"

#include "e2e/door_process.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace e2e {

namespace {

// Makes text one shell word. A single quote closes the quoting, adds an escaped quote and opens it
// again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char ch : text)
    quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

using Clock = std::chrono::steady_clock;

// Looks until the condition holds or the deadline passes.
bool WaitUntil(const std::function<bool()>& condition, Clock::time_point deadline) {
  // The condition is tested before the clock, so it gets one look even when the deadline has
  // already passed.
  for (;;) {
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

char ProcessState(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The process name stands in parentheses and may itself hold spaces or parentheses, so the state
  // letter is sought after the last ") ": "7 (a) b) T 1" gives T.
  const std::size_t afterName = line.rfind(") ");
  return afterName == std::string::npos ? '?' : line[afterName + 2];
}

// The bytes typed on a terminal that no program has read yet.
int UnreadInput(int terminal) {
  int unread = 0;
  // The -1 of a failed query counts neither as keys arrived nor as keys all read, so both waits in
  // KeysTheCommandReads go on to their deadline.
  return ioctl(terminal, FIONREAD, &unread) == 0 ? unread : -1;
}

// The process id keeps test programs running side by side apart; this number does so for the
// sessions within one program.
int NextServerNumber() {
  static int number = 0;
  return ++number;
}

}  // namespace

TmuxSession::TmuxSession(const std::string& directory, const std::string& command, int columns,
                         int rows)
    : socket_("scrivlet-e2e-" + std::to_string(getpid()) + "-" +
              std::to_string(NextServerNumber())),
      statusFile_((std::filesystem::temp_directory_path() / (socket_ + ".status")).string()) {
  // tmux may show a pane as dead before it knows the exit code, or never learn it of a command
  // that ends at once: the shell writes it down.
  const std::string recorded = command + "; echo $? > " + Quoted(statusFile_);
  // The empty configuration keeps the user's own tmux settings out. With remain-on-exit the pane
  // stays after its command ends, so its last screen can still be read. The semicolon is escaped
  // from the shell because it separates two tmux commands.
  Tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
       " -c " + Quoted(directory) + " " + Quoted(recorded) + " \\; set-option remain-on-exit on");
  serverPid_ = Number("#{pid}");
  panePid_ = Number("#{pane_pid}");
  if (panePid_ > 0)
    guard_ = std::make_unique<ProcessGuard>(
        panePid_, std::vector<std::string>{"tmux", "-L", socket_, "kill-server"});
}

// The pane's programs first: a door may outlive the hang-up that ending the server gives it.
TmuxSession::~TmuxSession() {
  // The negative id signals the whole process group. It is sent only while tmux reports the pane
  // alive, since the id of a dead pane's process may belong to another by then.
  if (panePid_ > 0 && Tmux("display-message -p '#{pane_dead}'").rfind("0", 0) == 0)
    kill(-panePid_, SIGKILL);
  Tmux("kill-server");
  std::filesystem::remove(statusFile_);
}

std::string TmuxSession::Tmux(const std::string& arguments) {
  return CommandOutput("tmux -u -L " + socket_ + " " + arguments + " 2>/dev/null");
}

// Gives 0 when tmux answers nothing, which is why the ids are tested with > 0.
int TmuxSession::Number(const std::string& format) {
  return std::atoi(Tmux("display-message -p '" + format + "'").c_str());
}

void TmuxSession::Keys(const std::string& keys) {
  // Left unquoted so that several key names separated by spaces reach tmux as separate keys.
  Tmux("send-keys " + keys);
}

void TmuxSession::Text(const std::string& text) {
  // With -l tmux types the characters as they are: "Enter" becomes five letters, not the key.
  Tmux("send-keys -l " + Quoted(text));
}

bool TmuxSession::KeysTheCommandReads(const std::string& keys, int timeoutMs) {
  // One deadline covers all three waits below: the stop, the arrival of the keys and the reading.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string tty = Tmux("display-message -p '#{pane_tty}'");
  tty.erase(tty.find_last_not_of("\n") + 1);
  const int terminal = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  const int pid = Pid();
  if (terminal < 0 || kill(pid, SIGSTOP) != 0) {
    if (terminal >= 0) close(terminal);
    return false;
  }
  // Stopped, the command cannot read the keys before the test sees them arrive.
  const bool stopped = WaitUntil([pid] { return ProcessState(pid) == 'T'; }, deadline);
  Keys(keys);
  const bool arrived =
      stopped && WaitUntil([terminal] { return UnreadInput(terminal) > 0; }, deadline);
  // Reached even when the stop or the keys were not seen in time; otherwise the command would stay
  // frozen.
  kill(pid, SIGCONT);
  const bool read =
      arrived && WaitUntil([terminal] { return UnreadInput(terminal) == 0; }, deadline);
  close(terminal);
  return read;
}

std::string TmuxSession::PaneTitle() {
  return Tmux("display-message -p '#{pane_title}'");
}

std::string TmuxSession::Screen() {
  return Tmux("capture-pane -p");
}

std::string TmuxSession::ScreenAndHistory() {
  return Tmux("capture-pane -p -S -");
}

bool TmuxSession::WaitForScreen(const std::string& text, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Screen().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void TmuxSession::Resize(int columns, int rows) {
  Tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

int TmuxSession::Pid() {
  // The pane runs a shell that records the command's exit code: the command is its child.
  const std::string pane = Tmux("display-message -p '#{pane_pid}'");
  const int panePid = std::atoi(pane.c_str());
  int child = 0;
  // The file lists the child ids separated by spaces, and the first is taken. With no child, or no
  // such file, child stays 0 and the pane's own process is returned.
  std::ifstream("/proc/" + std::to_string(panePid) + "/task/" + std::to_string(panePid) +
                "/children") >>
      child;
  return child > 0 ? child : panePid;
}

std::optional<int> TmuxSession::WaitForEnd(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string status;
    // The shell creates the file before echo fills it, so an empty file counts as not ended yet
    // and is read again.
    if (std::ifstream(statusFile_) >> status && std::isdigit(status[0]))
      return std::atoi(status.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

SysopAndCaller::SysopAndCaller(const BoardSetup& setup) {
  // The files must be in place before the terminal starts the door, which runs in this directory.
  dir.WriteBoard();
  dir.Write("scriv.dat", setup.posts);
  dir.WriteDoorSys("Test Caller", 38400, 20, setup.minutesLeft, setup.callerHasAnsi);
  terminal.emplace(dir.path().string(), setup.environment + ListenLineCommand(port.number()), 80,
                   25);
  caller = ConnectTo(port.number());
  seen.emplace(caller);
}

SysopAndCaller::~SysopAndCaller() {
  // Runs before the members are destroyed, so the caller's connection closes while the terminal
  // session still exists.
  if (caller >= 0) close(caller);
}

::testing::AssertionResult SysopAndCaller::OpenChatAtThePostQuestion() {
  constexpr int kStepMs = 5000;
  if (caller < 0) return ::testing::AssertionFailure() << "no connection to the door";
  if (!seen->WaitFor("Enter a Scrivlet? (Y/", kStepMs))
    return ::testing::AssertionFailure() << seen->text();
  terminal->Keys("F10");
  if (!seen->WaitFor(" Chat Mode ", kStepMs)) return ::testing::AssertionFailure() << seen->text();
  return ::testing::AssertionSuccess();
}

}  // namespace e2e
