// The sysop's console on a door started headless as a board starts it: the caller on a socket,
// no terminal, a console attached from a tmux pane.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "e2e/door_process.h"
#include "e2e/syscall_listener.h"
#include "e2e/tmux_session.h"
#include "host/console/console_protocol.h"
#include "host/console/console_server.h"
#include "support/caller_screen.h"

namespace e2e {
namespace {

// Plays both sides of a running door: the caller over a socket pair, and the sysop either through
// the real attach client in a tmux pane or as raw bytes on the door's Unix socket. The Console
// fixture gives each test its own board and run directory. StartAtTheQuestion starts the door,
// waits for the caller's first question and then for the socket to appear; only after that can a
// console attach. The tests then send keys from either side and judge by both screens, the exit
// codes and whether the socket's path still exists.
constexpr int kStepMs = 5000;
// Rows 1 to 23 carry the caller's text; the status line begins on row 24.
constexpr int kTextRows = 23;
// Stops before the default answer, which is sent in another colour, so that colour bytes may stand
// between the two in a transcript.
const char* const kQuestion = "Enter a Scrivlet? (Y/";

// Uses lstat, so a link counts by itself, wherever it points. With a timeout of 0 it returns false
// without looking.
bool WaitForPath(const std::filesystem::path& path, int timeoutMs = kStepMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Rows count from 1, trailing blanks are cut, and a row past the last one is empty. With "ab
// \ncd", row 1 gives "ab", row 2 "cd" and row 3 "".
std::string ScreenRow(const std::string& screen, int row) {
  std::size_t start = 0;
  for (int skipped = 1; skipped < row && start != std::string::npos; ++skipped)
    start = screen.find('\n', start) == std::string::npos ? std::string::npos
                                                          : screen.find('\n', start) + 1;
  if (start == std::string::npos) return "";
  std::string line = screen.substr(start, screen.find('\n', start) - start);
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

int ConnectUnix(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // At most one byte less than the field is copied into the zeroed address, so the path stays
  // terminated.
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The first message a door sends on a connection: its type and payload, or type 0 when none
// came whole within kStepMs.
struct DoorMessage {
  char type = 0;
  std::string payload;
};
// Bytes read until there are size of them, fewer when the far side closes or is quiet for
// kStepMs.
std::string ReadExactly(int fd, std::size_t size) {
  std::string got;
  while (got.size() < size) {
    pollfd ready{fd, POLLIN, 0};
    char buffer[8192];
    if (poll(&ready, 1, kStepMs) <= 0) break;
    const ssize_t taken = read(fd, buffer, std::min(sizeof buffer, size - got.size()));
    if (taken <= 0) break;
    got.append(buffer, static_cast<std::size_t>(taken));
  }
  return got;
}

DoorMessage FirstMessage(int fd) {
  const std::string header = ReadExactly(fd, 3);
  if (header.size() < 3) return {};
  const std::size_t length =
      static_cast<uint8_t>(header[1]) * std::size_t{256} + static_cast<uint8_t>(header[2]);
  const std::string payload = ReadExactly(fd, length);
  if (payload.size() < length) return {};
  return {header[0], payload};
}

// The output of a command run with this run directory.
std::string Output(const std::string& command, const std::filesystem::path& runDir) {
  // The parentheses make the redirection cover the whole command, including what follows a
  // semicolon, and the export reaches every part of it.
  return CommandOutput("export SCRIVLET_RUN_DIR='" + runDir.string() + "'; (" + command + ") 2>&1");
}

// The line of a --list output for a socket, empty when none shows it.
std::string ListedLine(const std::string& list, const std::string& socket) {
  const std::size_t end = list.find(" " + socket + "\n");
  if (end == std::string::npos) return "";
  const std::size_t start = list.rfind('\n', end) + 1;
  return list.substr(start, end - start);
}

// The names in a directory that begin so.
std::vector<std::string> NamesBeginning(const std::filesystem::path& directory,
                                        const std::string& start) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    if (entry.path().filename().string().rfind(start, 0) == 0)
      names.push_back(entry.path().filename().string());
  return names;
}

// A socket listening at the path, -1 when it cannot be made.
int ListenUnix(const std::string& path) {
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0) {
    close(listener);
    return -1;
  }
  return listener;
}

// A process of a user that listens at a path as a door would: it sends its answer to the first
// console at once and tells how many bytes that console sent it before it closed.
class FakeDoor {
 public:
  FakeDoor(const std::string& path, const std::string& answer, uid_t uid) {
    int pipe[2];
    pipe2(pipe, O_CLOEXEC);
    pid_ = fork();
    if (pid_ == 0) {
      close(pipe[0]);
      Serve(path, answer, uid, pipe[1]);
    }
    close(pipe[1]);
    report_ = pipe[0];
    ready_ = Report() == 0;
  }
  ~FakeDoor() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(report_);
  }
  bool ready() const { return ready_; }
  // What the console sent before it closed; -1 when it did not close in time.
  int BytesHeard() { return Report(); }

 private:
  [[noreturn]] static void Serve(const std::string& path, const std::string& answer, uid_t uid,
                                 int report) {
    signal(SIGPIPE, SIG_IGN);  // a console may have gone before the answer
    // The listening process's user is the one a console learns of.
    if (uid != geteuid() && (setgid(uid) != 0 || setuid(uid) != 0)) _exit(1);
    const int listener = ListenUnix(path);
    int heard = listener < 0 ? -1 : 0;
    Send(report, std::string(reinterpret_cast<const char*>(&heard), sizeof heard));
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    Send(fd, answer);
    char buffer[4096];
    pollfd ready{fd, POLLIN, 0};
    // Until the console closes; one still there after kStepMs of quiet counts as -1.
    for (;;) {
      if (poll(&ready, 1, kStepMs) != 1) {
        heard = -1;
        break;
      }
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got <= 0) break;
      heard += static_cast<int>(got);
    }
    Send(report, std::string(reinterpret_cast<const char*>(&heard), sizeof heard));
    _exit(0);
  }
  int Report() {
    const std::string told = ReadExactly(report_, sizeof(int));
    int value = -1;
    if (told.size() == sizeof value) std::memcpy(&value, told.data(), sizeof value);
    return value;
  }

  pid_t pid_ = -1;
  int report_ = -1;
  bool ready_ = false;
};

class Console : public ::testing::Test {
 protected:
  // Only the path is set here. The directory is left for the door to create, or for a test to make
  // unfit first. dir must be declared before runDir, because its path is used here.
  Console() : runDir(dir.path() / "run") {
    dir.WriteBoard();
    dir.WriteDoorSys("Test Caller", 38400, 20);
  }
  ~Console() override {
    for (int fd : callers)
      close(fd);
  }

  // A door with its caller on a socket; the caller's end is returned.
  std::unique_ptr<DoorProcess> StartDoor(int& caller,
                                         std::map<std::string, std::string> environment = {},
                                         std::optional<DoorUser> user = std::nullopt,
                                         std::function<void()> lastStep = {}) {
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
    DoorOptions options;
    options.arguments = {"door.cfg"};
    options.directory = dir.path();
    options.passOn = pair[1];
    options.environment = std::move(environment);
    options.environment["SCRIVLET_COM1"] = "fd:3";
    options.environment.try_emplace("SCRIVLET_RUN_DIR", runDir.string());
    options.user = user;
    options.lastStep = std::move(lastStep);
    auto door = std::make_unique<DoorProcess>(options);
    close(pair[1]);
    caller = pair[0];
    callers.push_back(caller);
    return door;
  }
  std::unique_ptr<TmuxSession> Attach(const std::string& target, int columns = 80, int rows = 25) {
    return std::make_unique<TmuxSession>(
        dir.path().string(),
        "env SCRIVLET_RUN_DIR=" + runDir.string() + " " + SCRIVLET_BINARY + " --attach " + target,
        columns, rows);
  }
  std::string Socket(const std::string& name = "node1") const { return (runDir / name).string(); }
  std::string SocketOf(const DoorProcess& door) const {
    return Socket("node1-" + std::to_string(door.pid()));
  }
  // A door on node 1 while another holds "node1": its socket is node1-<pid>.
  std::unique_ptr<DoorProcess> StartAnotherDoor(int& caller) {
    auto another = StartDoor(caller);
    EXPECT_TRUE(WaitForPath(SocketOf(*another)));
    return another;
  }

  // A door whose caller has come to the board's question, its socket in place.
  void StartAtTheQuestion(std::map<std::string, std::string> environment = {}) {
    door = StartDoor(caller, std::move(environment));
    seen = std::make_unique<Transcript>(caller);
    ASSERT_TRUE(seen->WaitFor(kQuestion, kStepMs)) << seen->text();
    ASSERT_TRUE(WaitForPath(Socket()));
  }
  // A console that attaches and then takes nothing the door sends.
  int ConsoleThatReadsNothing() const {
    const int fd = ConnectUnix(Socket());
    if (fd >= 0) Send(fd, std::string("H\0\2\1\1", 5));
    return fd;
  }
  std::unique_ptr<TmuxSession> AttachShowingTheQuestion(const std::string& target) {
    auto console = Attach(target);
    EXPECT_TRUE(console->WaitForScreen(kQuestion)) << console->Screen();
    return console;
  }

  // Declared first and therefore destroyed last: the directory outlives the door kept in the
  // fixture.
  ScratchDir dir;
  std::filesystem::path runDir;
  std::vector<int> callers;
  std::unique_ptr<DoorProcess> door;
  int caller = -1;
  std::unique_ptr<Transcript> seen;
};

TEST_F(Console, ShowsTheCallersScreenAndTheStatusLineAndServesTheSysopsKeys) {
  ASSERT_NO_FATAL_FAILURE(StartAtTheQuestion());
  auto console = AttachShowingTheQuestion(Socket());
  ASSERT_TRUE(console->WaitForScreen("Time Left : 60")) << console->Screen();

  const CallerScreen callerScreen(seen->text());
  const std::string screen = console->Screen();
  // A row of exactly 80 characters before CR LF takes one row more on the door's screen, which
  // wraps at once, than on the emulator, which wraps late: the rows in use are compared.
  std::vector<std::string> consoleRows;
  std::vector<std::string> callerRows;
  for (int row = 1; row <= kTextRows; ++row) {
    if (!ScreenRow(screen, row).empty()) consoleRows.push_back(ScreenRow(screen, row));
    if (!callerScreen.RowUtf8(row).empty()) callerRows.push_back(callerScreen.RowUtf8(row));
  }
  EXPECT_EQ(consoleRows, callerRows);
  EXPECT_NE(ScreenRow(screen, 24).find("Test Caller"), std::string::npos) << screen;

  console->Keys("F7");
  EXPECT_TRUE(console->WaitForScreen("Time Left : 65")) << console->Screen();
  console->Keys("F9");
  EXPECT_EQ(door->Wait(kStepMs), 0);
  EXPECT_EQ(console->WaitForEnd(), 0);
  EXPECT_TRUE(console->WaitForScreen("has ended (F9) with exit code 0")) << console->Screen();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Socket())));
}

TEST_F(Console, ChatsWithTheCallerBothWaysOnEveryConsole) {
  ASSERT_NO_FATAL_FAILURE(StartAtTheQuestion());
  auto first = AttachShowingTheQuestion(Socket());
  // The first console attaches by path and this one by node number; both have to reach the same
  // door.
  auto second = AttachShowingTheQuestion("1");

  first->Keys("F10");
  ASSERT_TRUE(seen->WaitFor("Chat Mode", kStepMs)) << seen->text();
  first->Text("hello caller");
  ASSERT_TRUE(seen->WaitFor("hello caller", kStepMs)) << seen->text();
  Send(caller, "hello sysop");
  for (TmuxSession* console : {first.get(), second.get()}) {
    EXPECT_TRUE(console->WaitForScreen("hello caller")) << console->Screen();
    EXPECT_TRUE(console->WaitForScreen("hello sysop")) << console->Screen();
  }
  // The chat was opened on the first console and is closed from the second, so neither console
  // owns it.
  second->Keys("Escape");
  second->Keys("F9");
  EXPECT_EQ(door->Wait(kStepMs), 0);
  for (TmuxSession* console : {first.get(), second.get()})
    EXPECT_EQ(console->WaitForEnd(), 0);
}

TEST_F(Console, CtrlRightBracketLeavesTheDoorRunning) {
  ASSERT_NO_FATAL_FAILURE(StartAtTheQuestion());
  auto console = AttachShowingTheQuestion(Socket());
  console->Keys("C-]");
  EXPECT_EQ(console->WaitForEnd(), 0);
  EXPECT_TRUE(console->WaitForScreen("the door runs on")) << console->Screen();
  // No exit code within 300 ms means that the door is still running.
  EXPECT_EQ(door->Wait(300), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(Socket())));
}

// What a console may send that is no protocol: each closes that console only.
struct BrokenConsole {
  const char* what;
  // Holds zero bytes, so the values are built with an explicit length; from a plain literal the
  // string would end at the first zero.
  std::string bytes;
};
void PrintTo(const BrokenConsole& c, std::ostream* os) {
  *os << c.what;
}

class BrokenConsoles : public Console, public ::testing::WithParamInterface<BrokenConsole> {};

TEST_P(BrokenConsoles, CloseThatConsoleOnlyAndTheCallerIsServed) {
  ASSERT_NO_FATAL_FAILURE(StartAtTheQuestion());
  auto watching = AttachShowingTheQuestion(Socket());

  const int broken = ConnectUnix(Socket());
  ASSERT_GE(broken, 0);
  Send(broken, GetParam().bytes);
  close(broken);

  // The door has to go on serving both the caller and the console that was attached before the
  // broken one came.
  Send(caller, "y");
  ASSERT_TRUE(seen->WaitFor("Begin your 2 line Scrivlet", kStepMs)) << seen->text();
  EXPECT_TRUE(watching->WaitForScreen("Begin your 2 line Scrivlet")) << watching->Screen();
  watching->Keys("F9");
  EXPECT_EQ(door->Wait(kStepMs), 0);
  EXPECT_EQ(watching->WaitForEnd(), 0);
}

// A message is a type byte, a length in two bytes with the high one first, and that many bytes of
// content. KilledMidHello announces 2 bytes and brings 1. KilledMidKeys sends a complete hello,
// then announces 0x10, which is 16, and brings 2; its literal is split so that the a is not read
// as part of the hex escape. OverlongMessage announces 65535. The last two are well formed, but
// come too early or from the wrong side.
INSTANTIATE_TEST_SUITE_P(
    Console, BrokenConsoles,
    ::testing::Values(BrokenConsole{"KilledMidHello", std::string("H\0\2\1", 4)},
                      BrokenConsole{"KilledMidKeys", std::string("H\0\2\1\1K\0\x10"
                                                                 "ab",
                                                                 10)},
                      BrokenConsole{"UnknownType", std::string("Z\0\0", 3)},
                      BrokenConsole{"OverlongMessage", std::string("K\xFF\xFF", 3)},
                      BrokenConsole{"KeysBeforeHello", std::string("K\0\1\x44", 4)},
                      BrokenConsole{"DoorsOwnMessage", std::string("S\0\0", 3)}),
    [](const ::testing::TestParamInfo<BrokenConsole>& info) { return info.param.what; });

// Consoles that arrive together are greeted one after the other: a greeting never waits, and
// the door keeps a bounded number of consoles, refusing the rest with a message.
TEST_F(Console, ManyConsolesAtOnceAreGreetedUpToTheLimitAndTheCallerIsServed) {
  constexpr int kConsolesKept = 16;
  constexpr int kArriving = 100;
  ASSERT_NO_FATAL_FAILURE(StartAtTheQuestion());
  std::vector<int> arriving;
  for (int index = 0; index < kArriving; ++index) {
    const int fd = ConnectUnix(Socket());
    ASSERT_GE(fd, 0) << "console " << index;
    callers.push_back(fd);
    arriving.push_back(fd);
  }
  // A refused console may be closed before its hello goes.
  const std::string hello("H\0\2\1\1", 5);
  for (int fd : arriving)
    send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
  int welcomed = 0;
  int refused = 0;
  for (int fd : arriving) {
    const DoorMessage first = FirstMessage(fd);
    welcomed += first.type == 'W';
    if (first.type == 'R') {
      ++refused;
      EXPECT_EQ(first.payload, "this door takes at most 16 consoles at once");
    }
  }
  EXPECT_EQ(welcomed, kConsolesKept);
  EXPECT_EQ(refused, kArriving - kConsolesKept);
  Send(caller, "y");
  EXPECT_TRUE(seen->WaitFor("Begin your 2 line Scrivlet", kStepMs)) << seen->text();
  Send(arriving.front(), std::string("K\0\2\0\x43", 5));  // F9
  EXPECT_EQ(door->Wait(kStepMs), 0);
}

TEST_F(Console, RefusesAConsoleOfAnotherVersionWithAClearMessage) {
  ASSERT_NO_FATAL_FAILURE(StartAtTheQuestion());
  const int fd = ConnectUnix(Socket());
  ASSERT_GE(fd, 0);
  // A well-formed hello of two bytes whose first is the version: 0x63 is the 99 that the answer
  // has to name.
  Send(fd, std::string("H\0\2\x63\1", 5));
  Transcript answer(fd);
  EXPECT_TRUE(answer.WaitFor("this door speaks console protocol version 1, the console version 99"))
      << answer.text();
  answer.ReadToEnd(kStepMs);
  close(fd);
}

TEST_F(Console, RefusesAConsoleOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "another user's console needs root to start";
  ASSERT_NO_FATAL_FAILURE(StartAtTheQuestion());
  // The run directory keeps others out; a link in an open directory lets one reach the socket
  // so that the door's own check is what refuses.
  const std::filesystem::path open = dir.path() / "open";
  std::filesystem::create_directory(open);
  // The other user must be able to pass through both directories to reach the link.
  chmod(dir.path().c_str(), 0755);
  chmod(open.c_str(), 0755);
  ASSERT_EQ(link(Socket().c_str(), (open / "door").c_str()), 0);
  // A hard link is a second name for the same socket, and connecting needs write permission on it.
  // Without this the system would refuse before the door could.
  chmod((open / "door").c_str(), 0777);
  const std::string output =
      Output("setpriv --reuid=65534 --regid=65534 --clear-groups " + std::string(SCRIVLET_BINARY) +
                 " --attach " + (open / "door").string() + " </dev/null; echo exit=$?",
             runDir);
  EXPECT_NE(output.find("only from its own user and root"), std::string::npos) << output;
  EXPECT_NE(output.find("exit=1"), std::string::npos) << output;
  // The refusal must not disturb the caller, who is still at the question.
  Send(caller, "y");
  EXPECT_TRUE(seen->WaitFor("Begin your 2 line Scrivlet", kStepMs)) << seen->text();
}

TEST_F(Console, TwoDoorsOnOneNodeGetTwoSocketsAndTheListShowsBoth) {
  int firstCaller;
  int secondCaller;
  auto first = StartDoor(firstCaller);
  ASSERT_TRUE(WaitForPath(Socket()));
  auto second = StartAnotherDoor(secondCaller);
  const std::string secondSocket = SocketOf(*second);

  const std::string list = Output(std::string(SCRIVLET_BINARY) + " --list", runDir);
  for (const auto& [pid, socket] :
       {std::pair{first->pid(), Socket()}, std::pair{second->pid(), secondSocket}}) {
    const std::string line = ListedLine(list, socket);
    ASSERT_FALSE(line.empty()) << list;
    EXPECT_EQ(line.rfind("1 ", 0), 0u) << line;
    EXPECT_NE(line.find(" " + std::to_string(pid) + " "), std::string::npos) << line;
    EXPECT_NE(line.find("Test Caller"), std::string::npos) << line;
    EXPECT_NE(line.find(" 60 "), std::string::npos) << line;
    EXPECT_NE(line.find(" no "), std::string::npos) << line;
  }
}

// A door held as it listens: its socket is not there yet, and a door that starts
// meanwhile on the same node takes a name of its own and leaves the held door's alone.
TEST_F(Console, ASocketAppearsOnceItListensAndADoorStartingMeanwhileLeavesItsNameAlone) {
  int channel[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel), 0);
  int heldCaller;
  auto held = StartDoor(heldCaller, {}, std::nullopt,
                        [end = channel[1]] { SendSyscallListener(end, {SYS_listen}); });
  close(channel[1]);
  const int listener = ReceiveSyscallListener(channel[0]);
  close(channel[0]);
  ASSERT_GE(listener, 0) << "no seccomp listener";
  const std::optional<seccomp_notif> listen = NextHeldCall(listener, kStepMs);
  ASSERT_TRUE(listen) << "the door did not listen";
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Socket())));

  int nextCaller;
  auto next = StartAnotherDoor(nextCaller);
  const std::string nextSocket = SocketOf(*next);
  LetThrough(listener, listen->id);
  ASSERT_TRUE(WaitForPath(Socket()));
  const std::string list = Output(std::string(SCRIVLET_BINARY) + " --list", runDir);
  EXPECT_NE(ListedLine(list, Socket()).find(" " + std::to_string(held->pid()) + " "),
            std::string::npos)
      << list;
  EXPECT_NE(ListedLine(list, nextSocket).find(" " + std::to_string(next->pid()) + " "),
            std::string::npos)
      << list;
  close(listener);
}

// Who removes the socket of a door that was killed while another held the node's name.
struct GoneDoorsSweeper {
  const char* what;
  bool startsADoor;  // else the sysop lists the doors
};
void PrintTo(const GoneDoorsSweeper& c, std::ostream* os) {
  *os << c.what;
}

class GoneDoorsSweepers : public Console, public ::testing::WithParamInterface<GoneDoorsSweeper> {};

TEST_P(GoneDoorsSweepers, RemoveTheSocketOfAKilledDoorAndKeepTheLiveOnes) {
  int firstCaller;
  int killedCaller;
  auto first = StartDoor(firstCaller);
  ASSERT_TRUE(WaitForPath(Socket()));
  auto killed = StartAnotherDoor(killedCaller);
  const std::string killedName = "node1-" + std::to_string(killed->pid());
  kill(killed->pid(), SIGKILL);
  killed->Wait(kStepMs);

  int nextCaller;
  std::unique_ptr<DoorProcess> next;
  if (GetParam().startsADoor) {
    next = StartAnotherDoor(nextCaller);
  } else {
    const std::string list = Output(std::string(SCRIVLET_BINARY) + " --list", runDir);
    EXPECT_EQ(list.find(killedName), std::string::npos) << list;
    EXPECT_FALSE(ListedLine(list, Socket()).empty()) << list;
  }
  EXPECT_EQ(NamesBeginning(runDir, killedName), std::vector<std::string>{});
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(Socket())));
}

INSTANTIATE_TEST_SUITE_P(Console, GoneDoorsSweepers,
                         ::testing::Values(GoneDoorsSweeper{"TheList", false},
                                           GoneDoorsSweeper{"TheNextDoor", true}),
                         [](const ::testing::TestParamInfo<GoneDoorsSweeper>& info) {
                           return info.param.what;
                         });

TEST_F(Console, AConsoleThatStopsReadingHoldsNothingUp) {
  ASSERT_NO_FATAL_FAILURE(StartAtTheQuestion());
  const int stuck = ConsoleThatReadsNothing();
  ASSERT_GE(stuck, 0);
  // The caller writes many screens' worth while the console takes nothing.
  Send(caller, "y");
  ASSERT_TRUE(seen->WaitFor("Begin your 2 line Scrivlet", kStepMs)) << seen->text();
  for (int line = 0; line < 2; ++line) {
    for (int word = 0; word < 60; ++word)
      Send(caller, "x");
    Send(caller, "\r");
  }
  ASSERT_TRUE(seen->WaitFor("Do you wish to save this Scrivlet? (", kStepMs)) << seen->text();
  Send(caller, "y");
  EXPECT_EQ(door->Wait(kStepMs), 0);
  close(stuck);
}

TEST_F(Console, AConsoleThatSendsWithoutPauseHoldsNothingUp) {
  ASSERT_NO_FATAL_FAILURE(StartAtTheQuestion());
  const int flooding = ConnectUnix(Socket());
  ASSERT_GE(flooding, 0);
  Send(flooding, std::string("H\0\2\1\1", 5));
  // Written by the test and read by the flooding thread, hence atomic.
  std::atomic<bool> done = false;
  std::thread flood([&] {
    // Key messages without keys, as fast as the socket takes them.
    const std::string nothing = std::string("K\0\0", 3) + std::string("K\0\0", 3);
    // One burst is 1000 copies of two empty messages, 6000 bytes in all, so that the thread spends
    // its time sending and not building strings.
    const std::string burst = [&] {
      std::string many;
      for (int copy = 0; copy < 1000; ++copy)
        many += nothing;
      return many;
    }();
    while (!done)
      if (send(flooding, burst.data(), burst.size(), MSG_NOSIGNAL) < 0) break;
  });
  Send(caller, "y");
  // An EXPECT, not an ASSERT: returning early would destroy a thread that has not been joined,
  // which ends the whole test program.
  EXPECT_TRUE(seen->WaitFor("Begin your 2 line Scrivlet", kStepMs)) << seen->text();
  done = true;
  // Wakes the thread if it is blocked in send. The descriptor is closed only after the join, so
  // its number cannot be given out again while the thread still uses it.
  shutdown(flooding, SHUT_RDWR);
  flood.join();
  close(flooding);
}

// A run directory the door must not use: it runs on without a socket and says why.
struct UnfitRunDirectory {
  const char* what;
  // A plain function pointer, so the lambdas in the list below cannot capture anything.
  void (*make)(const std::filesystem::path& runDir);
};
void PrintTo(const UnfitRunDirectory& c, std::ostream* os) {
  *os << c.what;
}

class UnfitRunDirectories : public Console,
                            public ::testing::WithParamInterface<UnfitRunDirectory> {};

TEST_P(UnfitRunDirectories, LeaveTheDoorWithoutASocket) {
  if (geteuid() != 0 && std::string(GetParam().what) == "AnotherUsers")
    GTEST_SKIP() << "giving a directory away needs root";
  // The directory has to be in its unfit state before the door starts and looks at it.
  GetParam().make(runDir);
  int errors[2];
  ASSERT_EQ(pipe2(errors, O_CLOEXEC), 0);
  DoorOptions options;
  options.arguments = {"door.cfg"};
  options.directory = dir.path();
  options.standardError = errors[1];
  // The door is started here and not by StartDoor because its standard error is needed; its caller
  // is on standard input and output, both the same socket end.
  options.environment = {{"SCRIVLET_COM1", "stdio"}, {"SCRIVLET_RUN_DIR", runDir.string()}};
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
  options.standardInput = pair[1];
  options.standardOutput = pair[1];
  DoorProcess unfit(options);
  close(errors[1]);
  close(pair[1]);
  callers.push_back(pair[0]);
  Transcript callerSeen(pair[0]);
  Transcript told(errors[0]);
  EXPECT_TRUE(told.WaitFor("no console can attach to this door")) << told.text();
  // The message has to name the directory, so that the sysop knows which one to mend.
  EXPECT_NE(told.text().find(runDir.string()), std::string::npos) << told.text();
  ASSERT_TRUE(callerSeen.WaitFor(kQuestion, kStepMs)) << callerSeen.text();
  Send(pair[0], "n");
  EXPECT_EQ(unfit.Wait(kStepMs), 0);
  // For the linked directory this path leads through the link, so a socket made in its target
  // would be found too.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(runDir / "node1")));
  close(errors[0]);
}

// Each case has a single thing wrong. The directory of another user and the target of the link
// have mode 0700, so it is the owner or the link that counts; 0711 in the first case lets others
// pass through.
INSTANTIATE_TEST_SUITE_P(
    Console, UnfitRunDirectories,
    ::testing::Values(UnfitRunDirectory{"OthersMayEnter",
                                        [](const std::filesystem::path& runDir) {
                                          std::filesystem::create_directory(runDir);
                                          chmod(runDir.c_str(), 0711);
                                        }},
                      UnfitRunDirectory{"AnotherUsers",
                                        [](const std::filesystem::path& runDir) {
                                          std::filesystem::create_directory(runDir);
                                          chmod(runDir.c_str(), 0700);
                                          [[maybe_unused]] const int changed =
                                              chown(runDir.c_str(), 65534, 65534);
                                        }},
                      UnfitRunDirectory{"ALinkToADirectory",
                                        [](const std::filesystem::path& runDir) {
                                          const std::filesystem::path real =
                                              runDir.parent_path() / "real";
                                          std::filesystem::create_directory(real);
                                          chmod(real.c_str(), 0700);
                                          std::filesystem::create_directory_symlink(real, runDir);
                                        }},
                      UnfitRunDirectory{"AFile",
                                        [](const std::filesystem::path& runDir) {
                                          std::ofstream(runDir) << "not a directory";
                                        }}),
    [](const ::testing::TestParamInfo<UnfitRunDirectory>& info) { return info.param.what; });

TEST_F(Console, IsOffWhenTheSysopSaysSo) {
  door = StartDoor(caller, {{"SCRIVLET_CONSOLE", "off"}});
  Transcript callerSeen(caller);
  ASSERT_TRUE(callerSeen.WaitFor(kQuestion, kStepMs)) << callerSeen.text();
  // The directory itself must be absent: with the console off the door does not even create it.
  EXPECT_FALSE(std::filesystem::exists(runDir));
}

TEST_F(Console, ReplacesTheSocketOfADoorThatWasKilled) {
  ASSERT_NO_FATAL_FAILURE(StartAtTheQuestion());
  // SIGKILL cannot be caught, so the door has no chance to remove its socket; the assertion below
  // makes sure that one was left.
  kill(door->pid(), SIGKILL);
  door->Wait(kStepMs);
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(Socket())));
  int next;
  auto nextDoor = StartDoor(next);
  Transcript nextSeen(next);
  // Waiting for the path would succeed at once on the old socket, so the new caller's question
  // tells that the next door is up.
  ASSERT_TRUE(nextSeen.WaitFor(kQuestion, kStepMs)) << nextSeen.text();
  auto console = AttachShowingTheQuestion(Socket());
  console->Keys("F9");
  EXPECT_EQ(nextDoor->Wait(kStepMs), 0);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Socket())));
}

// A console's terminal size: 80x24 shows the text rows and the first status row.
struct ConsoleSize {
  const char* what;
  int columns;
  int rows;
  const char* shown;
};
void PrintTo(const ConsoleSize& c, std::ostream* os) {
  *os << c.what;
}

class ConsoleSizes : public Console, public ::testing::WithParamInterface<ConsoleSize> {};

TEST_P(ConsoleSizes, ShowTheScreenOrSayTheTerminalIsTooSmall) {
  ASSERT_NO_FATAL_FAILURE(StartAtTheQuestion());
  auto console = Attach(Socket(), GetParam().columns, GetParam().rows);
  EXPECT_TRUE(console->WaitForScreen(GetParam().shown)) << console->Screen();
  // F9 is served in every size, even when the console shows only that its terminal is too small.
  console->Keys("F9");
  EXPECT_EQ(door->Wait(kStepMs), 0);
}

// The limits are 80 columns and 24 rows, and each refused case is one short in a single direction.
// TwoRowsShort is counted from the full 25 rows, where the second status row fits as well.
INSTANTIATE_TEST_SUITE_P(Console, ConsoleSizes,
                         ::testing::Values(ConsoleSize{"EightyByTwentyFour", 80, 24, "Test Caller"},
                                           ConsoleSize{"OneColumnShort", 79, 24, "too small"},
                                           ConsoleSize{"TwoRowsShort", 80, 23, "too small"}),
                         [](const ::testing::TestParamInfo<ConsoleSize>& info) {
                           return info.param.what;
                         });

// A console's terminal resized: the console redraws at once, from its copy of the door's screen.
TEST_F(Console, RedrawsAtOnceWhenItsTerminalIsResized) {
  ASSERT_NO_FATAL_FAILURE(StartAtTheQuestion());
  auto console = AttachShowingTheQuestion(Socket());
  console->Resize(79, 24);
  EXPECT_TRUE(console->WaitForScreen("too small")) << console->Screen();
  console->Resize(80, 25);
  EXPECT_TRUE(console->WaitForScreen(kQuestion)) << console->Screen();
  EXPECT_TRUE(console->WaitForScreen("Test Caller")) << console->Screen();
}

TEST_F(Console, AltDRunsAShellForThatConsoleAndExitPaintsBothScreensBack) {
  ASSERT_NO_FATAL_FAILURE(StartAtTheQuestion({{"COMSPEC", "/bin/sh"}, {"PS1", "shell> "}}));
  auto console = AttachShowingTheQuestion(Socket());
  auto watching = AttachShowingTheQuestion(Socket());

  console->Keys("M-d");
  ASSERT_TRUE(seen->WaitFor("Your sysop has dropped to DOS", kStepMs)) << seen->text();
  ASSERT_TRUE(console->WaitForScreen("shell>")) << console->Screen();
  console->Text("echo relayed-$((6*7))");
  console->Keys("Enter");
  EXPECT_TRUE(console->WaitForScreen("relayed-42")) << console->Screen();
  // The shell's terminal is the console's screen, however large the console's terminal is.
  console->Resize(100, 30);
  console->Text("stty size");
  console->Keys("Enter");
  EXPECT_TRUE(console->WaitForScreen("25 80")) << console->Screen();
  EXPECT_EQ(watching->Screen().find("relayed-42"), std::string::npos) << watching->Screen();

  console->Text("exit");
  console->Keys("Enter");
  EXPECT_TRUE(console->WaitForScreen(kQuestion)) << console->Screen();
  const std::size_t afterShell = seen->text().size();
  Send(caller, "y");
  ASSERT_TRUE(seen->WaitFor("Begin your 2 line Scrivlet", kStepMs)) << seen->text();
  EXPECT_GT(seen->text().size(), afterShell);
  EXPECT_TRUE(console->WaitForScreen("Begin your 2 line Scrivlet")) << console->Screen();
  console->Keys("F9");
  EXPECT_EQ(door->Wait(kStepMs), 0);
}

// A console checks who listens before it says anything: a socket that another user planted
// hears nothing, and the sysop is told.
TEST_F(Console, SaysNothingToASocketOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "another user's socket needs root to make";
  const std::filesystem::path open = dir.path() / "open";
  std::filesystem::create_directory(open);
  chmod(dir.path().c_str(), 0755);
  chmod(open.c_str(), 01777);
  const std::string path = (open / "door").string();
  FakeDoor impostor(path, console::EncodeWelcome({1, 4711, 0, 60, 0, "Sysop"}), 65534);
  ASSERT_TRUE(impostor.ready());
  const std::string output = Output(
      std::string(SCRIVLET_BINARY) + " --attach " + path + " </dev/null; echo exit=$?", runDir);
  EXPECT_NE(output.find(path + " is served by a process of user 65534"), std::string::npos)
      << output;
  EXPECT_NE(output.find("exit=1"), std::string::npos) << output;
  EXPECT_EQ(impostor.BytesHeard(), 0);
}

// A shell's messages make the console's terminal the shell's: a console takes them only after
// it asked for a shell.
TEST_F(Console, TakesNoShellItDidNotAskFor) {
  std::filesystem::create_directory(runDir);
  const std::string path = Socket("impostor");
  FakeDoor impostor(path,
                    console::EncodeWelcome({1, 4711, 0, 60, 0, "Sysop"}) +
                        console::EncodeScreen(pc::TextScreen(), false) +
                        console::Encode(console::Message::kShellBegins, "") +
                        console::Encode(console::Message::kShellOutput, "\x1B[2J\x1B[HPassword: "),
                    geteuid());
  ASSERT_TRUE(impostor.ready());
  auto console = Attach(path);
  EXPECT_EQ(console->WaitForEnd(), 1);
  const std::string shown = console->ScreenAndHistory();
  EXPECT_NE(shown.find("the door sent what no console understands"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Password"), std::string::npos) << shown;
}

// A shell's output is drawn on the console's own screen: colours and text show, and what would
// act on the console's terminal (here, its title) does not reach it.
TEST_F(Console, AShellsOutputReachesTheConsolesTerminalOnlyThroughItsScreen) {
  ASSERT_NO_FATAL_FAILURE(StartAtTheQuestion({{"COMSPEC", "/bin/sh"}, {"PS1", "shell> "}}));
  // A terminal of 24 rows shows 24 of the screen's: the shell gets those.
  auto console = Attach(Socket(), 80, 24);
  ASSERT_TRUE(console->WaitForScreen(kQuestion)) << console->Screen();
  const std::string titleBefore = console->PaneTitle();

  console->Keys("M-d");
  ASSERT_TRUE(console->WaitForScreen("shell>")) << console->Screen();
  console->Text("printf '\\033]2;planted\\007\\033[31mshown-%d\\033[0m\\n' 7");
  console->Keys("Enter");
  EXPECT_TRUE(console->WaitForScreen("shown-7")) << console->Screen();
  EXPECT_EQ(console->PaneTitle(), titleBefore);
  console->Text("stty size");
  console->Keys("Enter");
  EXPECT_TRUE(console->WaitForScreen("24 80")) << console->Screen();
  console->Text("exit");
  console->Keys("Enter");
  EXPECT_TRUE(console->WaitForScreen(kQuestion)) << console->Screen();
}

// While one console's shell runs, the sysop's keyboard is that shell's: another console's keys
// are dropped, not kept for the door, and that console is told.
TEST_F(Console, KeysOfAnotherConsoleWhileAShellRunsAreDroppedAndThatConsoleTold) {
  ASSERT_NO_FATAL_FAILURE(StartAtTheQuestion({{"COMSPEC", "/bin/sh"}, {"PS1", "shell> "}}));
  auto shellConsole = AttachShowingTheQuestion(Socket());
  auto other = AttachShowingTheQuestion(Socket());

  shellConsole->Keys("M-d");
  ASSERT_TRUE(shellConsole->WaitForScreen("shell>")) << shellConsole->Screen();
  other->Text("y");
  EXPECT_TRUE(other->WaitForScreen("keys typed here are dropped")) << other->Screen();
  shellConsole->Text("exit");
  shellConsole->Keys("Enter");
  ASSERT_TRUE(shellConsole->WaitForScreen(kQuestion)) << shellConsole->Screen();
  Send(caller, "n");
  EXPECT_EQ(door->Wait(kStepMs), 0);
  seen->ReadToEnd(kStepMs);
  EXPECT_EQ(seen->text().find("Begin your 2 line Scrivlet"), std::string::npos) << seen->text();
}

// root looks after every user's doors: the console tools take a run directory of any user.
TEST_F(Console, RootListsAndAttachesToTheDoorsOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "a door of another user needs root to start";
  constexpr uid_t kNobody = 65534;
  chmod(dir.path().c_str(), 0755);
  std::filesystem::create_directory(runDir);
  chmod(runDir.c_str(), 0700);
  ASSERT_EQ(chown(runDir.c_str(), kNobody, kNobody), 0);
  door = StartDoor(caller, {}, DoorUser{kNobody, kNobody, {}});
  seen = std::make_unique<Transcript>(caller);
  ASSERT_TRUE(seen->WaitFor(kQuestion, kStepMs)) << seen->text();
  ASSERT_TRUE(WaitForPath(Socket()));

  const std::string list = Output(std::string(SCRIVLET_BINARY) + " --list", runDir);
  EXPECT_NE(ListedLine(list, Socket()).find(" " + std::to_string(door->pid()) + " "),
            std::string::npos)
      << list;
  auto console = AttachShowingTheQuestion("1");
  console->Keys("F9");
  EXPECT_EQ(door->Wait(kStepMs), 0);
  EXPECT_EQ(console->WaitForEnd(), 0);
}

// The console's closing line says what ended the door, as the end-of-session line does.
struct DoorEnd {
  const char* what;
  void (*end)(DoorProcess& door, int caller);
  const char* line;
};
void PrintTo(const DoorEnd& c, std::ostream* os) {
  *os << c.what;
}

class DoorEnds : public Console, public ::testing::WithParamInterface<DoorEnd> {};

TEST_P(DoorEnds, AreNamedInTheConsolesClosingLine) {
  ASSERT_NO_FATAL_FAILURE(StartAtTheQuestion());
  auto console = AttachShowingTheQuestion(Socket());
  GetParam().end(*door, caller);
  EXPECT_EQ(door->Wait(kStepMs), 0);
  EXPECT_EQ(console->WaitForEnd(), 0);
  EXPECT_NE(console->ScreenAndHistory().find(GetParam().line), std::string::npos)
      << console->ScreenAndHistory();
}

INSTANTIATE_TEST_SUITE_P(
    Console, DoorEnds,
    ::testing::Values(
        DoorEnd{"Sigterm", [](DoorProcess& door, int) { kill(door.pid(), SIGTERM); },
                "The door on node 1 has ended (SIGTERM) with exit code 0."},
        DoorEnd{"TheBoardsOwnEnd", [](DoorProcess&, int caller) { Send(caller, "n"); },
                "The door on node 1 has ended (the board ran to its end) with exit code 0."}),
    [](const ::testing::TestParamInfo<DoorEnd>& info) { return info.param.what; });

// Whatever listens on a socket the sysop names may answer anything: its text reaches the
// sysop's terminal as glyphs only.
TEST_F(Console, ShowsTheTextOfAnyDoorAsGlyphsOnly) {
  std::filesystem::create_directory(runDir);
  const std::string path = Socket("impostor");
  const int listener = ListenUnix(path);
  ASSERT_GE(listener, 0);
  std::thread impostor([listener] {
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    char hello[5];
    [[maybe_unused]] const ssize_t got = recv(fd, hello, sizeof hello, MSG_WAITALL);
    const std::string text = "\x1B]0;title\a\x1B[2J";
    Send(fd, "R" + std::string(1, '\0') + static_cast<char>(text.size()) + text);
    close(fd);
  });
  const std::string output =
      Output(std::string(SCRIVLET_BINARY) + " --attach " + path + "; echo exit=$?", runDir);
  impostor.join();
  close(listener);
  EXPECT_EQ(output.find('\x1B'), std::string::npos) << output;
  EXPECT_NE(output.find("refused this console: \u2190]0;title"), std::string::npos) << output;
  EXPECT_NE(output.find("exit=1"), std::string::npos) << output;
}

// True once the far end has closed the connection, though what it sent is still unread.
bool ClosedByTheFarEnd(int fd, int timeoutMs) {
  pollfd ready{fd, POLLRDHUP, 0};
  return poll(&ready, 1, timeoutMs) > 0 && (ready.revents & (POLLRDHUP | POLLHUP));
}

// A console that takes nothing of what it is sent is dropped once the door has held its screens
// for the stall limit; the caller's session goes on.
TEST_F(Console, AConsoleThatTakesNothingIsDropped) {
  ASSERT_NO_FATAL_FAILURE(StartAtTheQuestion());
  const int stuck = ConsoleThatReadsNothing();
  ASSERT_GE(stuck, 0);
  Send(caller, "y");
  ASSERT_TRUE(seen->WaitFor("Begin your 2 line Scrivlet", kStepMs)) << seen->text();
  // Each echo changes the screen, and the waiting door sends each change: far more screens
  // than the socket holds.
  for (int key = 0; key < 150; ++key) {
    Send(caller, "x");
    ASSERT_TRUE(seen->WaitFor("x", kStepMs)) << seen->text();
    Send(caller, "\b");
    ASSERT_TRUE(seen->WaitFor("\b \b", kStepMs)) << seen->text();
  }
  EXPECT_TRUE(ClosedByTheFarEnd(stuck, console::ConsoleServer::kStallLimitMs + kStepMs));
  Send(caller, "First line\rSecond line\r");
  ASSERT_TRUE(seen->WaitFor("Do you wish to save this Scrivlet? (", kStepMs)) << seen->text();
  Send(caller, "y");
  EXPECT_EQ(door->Wait(kStepMs), 0);
  close(stuck);
}

// What --attach says when it finds no door to attach to. In the texts, RUN stands for the run
// directory and DIR for the test's directory.
struct AttachFailure {
  const char* what;
  const char* arguments;
  std::vector<std::string> listeningSockets;  // in the run directory, which is made 0700
  const char* told;
};
void PrintTo(const AttachFailure& c, std::ostream* os) {
  *os << c.what;
}

class AttachFailures : public Console, public ::testing::WithParamInterface<AttachFailure> {
 protected:
  std::string Placed(std::string text) const {
    for (const auto& [token, path] : {std::pair{"RUN", runDir}, std::pair{"DIR", dir.path()}})
      for (std::size_t at; (at = text.find(token)) != std::string::npos;)
        text.replace(at, 3, path.string());
    return text;
  }
};

TEST_P(AttachFailures, SayWhyAndEndWithOne) {
  std::vector<int> listening;
  if (!GetParam().listeningSockets.empty()) {
    std::filesystem::create_directory(runDir);
    std::filesystem::permissions(runDir, std::filesystem::perms::owner_all);
  }
  // Each as a live door holds it: listening, and its name's lock held.
  for (const std::string& name : GetParam().listeningSockets) {
    listening.push_back(ListenUnix(Socket(name)));
    listening.push_back(open((Socket(name) + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    flock(listening.back(), LOCK_EX);
  }
  const std::string output = Output(std::string(SCRIVLET_BINARY) + " --attach " +
                                        Placed(GetParam().arguments) + " </dev/null; echo exit=$?",
                                    runDir);
  for (const int fd : listening)
    close(fd);
  EXPECT_EQ(output, "scrivlet: " + Placed(GetParam().told) + "\nexit=1\n");
}

INSTANTIATE_TEST_SUITE_P(
    Console, AttachFailures,
    ::testing::Values(
        AttachFailure{"NoDoorRunning", "", {}, "no door is running (no console socket in RUN)"},
        AttachFailure{"NoDoorOnTheNode", "7", {"node1"}, "no door is running on node 7"},
        AttachFailure{"SeveralDoors",
                      "",
                      {"node1", "node2"},
                      "several doors are running; name one: RUN/node1, RUN/node2"},
        AttachFailure{"NoSocketAtThePath",
                      "DIR/nothing",
                      {},
                      "cannot connect to DIR/nothing: No such file or directory"}),
    [](const ::testing::TestParamInfo<AttachFailure>& info) { return info.param.what; });

}  // namespace
}  // namespace e2e
