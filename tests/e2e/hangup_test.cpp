// A caller who hangs up ends the door at once, whether a terminal or a socket or pipe carries
// the call; the sysop's terminal alone hanging up leaves the caller served.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/board_steps.h"
#include "e2e/tmux_session.h"

namespace e2e {
namespace {

// A pty whose other end the door gets as standard input and output and controlling terminal.
struct DoorTerminal {
  DoorTerminal() {
    std::string slave;
    master = OpenPtyMaster(slave);
    const winsize size{25, 80, 0, 0};
    ioctl(master, TIOCSWINSZ, &size);
    door = open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~DoorTerminal() {
    HangUp();
    if (door >= 0) close(door);
  }
  void HangUp() {
    if (master >= 0) close(master);
    master = -1;
  }
  void UseFor(DoorOptions& options) const {
    options.standardInput = door;
    options.standardOutput = door;
    options.controllingTerminal = true;
  }
  int master = -1;
  int door = -1;
};

TEST_F(RemoteCaller, WhoseTerminalHangsUpEndsTheDoorAtOnce) {
  DoorTerminal terminal;
  terminal.UseFor(options);
  auto door = Start();
  Transcript seen(terminal.master);
  ASSERT_TRUE(seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen.text();
  terminal.HangUp();
  EXPECT_EQ(door->Wait(kStepMs), 0) << Errors();
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts);
}

TEST_F(RemoteCaller, OnASocketIsServedOnWhenTheSysopsTerminalHangsUp) {
  DoorTerminal terminal;
  terminal.UseFor(options);
  options.environment["TERM"] = "xterm";
  int caller = -1;
  auto door = StartWithCallerOnASocket(caller);
  Transcript sysopScreen(terminal.master);
  ASSERT_TRUE(sysopScreen.WaitFor("Time Left", kStepMs)) << sysopScreen.text();
  terminal.HangUp();
  ExpectThePostSaved(*door, {caller});
  close(caller);
}

// The caller's side of a line: where the door's text comes out, and every descriptor of the
// caller's, which the hang-up closes.
struct CallerSide {
  int reads = -1;
  std::vector<int> ends;
};

enum class CallerLine { kDescriptor, kListen, kTelnet, kDoor32, kStandardSocket, kStandardPipes };

void PrintTo(const std::pair<const char*, CallerLine>& c, std::ostream* os) {
  *os << c.first;
}

class HangUpWhileTheDoorWaits
    : public RemoteCaller,
      public ::testing::WithParamInterface<std::pair<const char*, CallerLine>> {
 protected:
  std::unique_ptr<DoorProcess> StartOn(CallerLine line, CallerSide& caller) {
    int fd = -1, other = -1;
    std::unique_ptr<DoorProcess> door;
    switch (line) {
      case CallerLine::kDescriptor:
        door = StartWithCallerOnASocket(fd);
        break;
      case CallerLine::kDoor32:
        dir.Write("door.cfg", "DOOR32\r\n.\r\nSam Sysop\r\nE2E Board\r\n0\r\n");
        dir.Write("door32.sys", "2\n3\n38400\nE2E Board\n1\nTest Caller\nTest\n20\n60\n1\n1\n");
        door = StartWithCallerOnASocket(fd, "");
        break;
      case CallerLine::kListen:
      case CallerLine::kTelnet: {
        const FreePort port;
        options.environment["SCRIVLET_COM1"] = "listen:" + std::to_string(port.number()) +
                                               (line == CallerLine::kTelnet ? "+telnet" : "");
        door = Start();
        fd = ConnectTo(port.number());
        break;
      }
      case CallerLine::kStandardSocket: {
        int pair[2];
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
        options.standardInput = options.standardOutput = pair[1];
        door = Start();
        close(pair[1]);
        fd = pair[0];
        break;
      }
      case CallerLine::kStandardPipes:
        door = StartWithCallerOnPipes(other, fd);
        break;
    }
    caller = {fd, {fd}};
    if (other >= 0) caller.ends.push_back(other);
    return door;
  }
};

// The line tells of the hang-up while the door waits for a key: the session ends then for loss
// of carrier, not at the inactivity limit minutes later.
TEST_P(HangUpWhileTheDoorWaits, EndsTheSessionAtOnceForLossOfCarrier) {
  CallerSide caller;
  auto door = StartOn(GetParam().second, caller);
  ASSERT_GE(caller.reads, 0);
  Transcript seen(caller.reads);
  ASSERT_TRUE(seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen.text();
  for (int end : caller.ends)
    close(end);
  EXPECT_EQ(door->Wait(kStepMs), 0);
  const std::string errors = Errors();
  EXPECT_NE(errors.find(", lost carrier, no post saved"), std::string::npos) << errors;
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HangUpWhileTheDoorWaits,
    ::testing::Values(std::pair{"SocketOnADescriptor", CallerLine::kDescriptor},
                      std::pair{"ListenLine", CallerLine::kListen},
                      std::pair{"TelnetListenLine", CallerLine::kTelnet},
                      std::pair{"Door32HandOver", CallerLine::kDoor32},
                      std::pair{"StandardInputAndOutputOnASocket", CallerLine::kStandardSocket},
                      std::pair{"StandardInputAndOutputOnPipes", CallerLine::kStandardPipes}),
    [](const auto& info) { return std::string(info.param.first); });

// Whether the process ignores a signal, as the kernel shows it.
bool Ignores(int pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigIgn:", 0) == 0)
      return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
  return false;
}

// A door with no terminal of its own has nobody to resume it after a stop: it refuses SIGTSTP.
// On a terminal of its own the stop is the job control's to answer.
class StopSignal : public RemoteCaller, public ::testing::WithParamInterface<bool> {
 protected:
  // The door inherits what this program does with the signal, which other tests here may have
  // set as the door does: it starts with the default, as a board starts it.
  StopSignal() {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(SIGTSTP, &byDefault, &saved_);
  }
  ~StopSignal() override { sigaction(SIGTSTP, &saved_, nullptr); }

 private:
  struct sigaction saved_ {};
};

TEST_P(StopSignal, IsIgnoredOnlyWithoutATerminalOfItsOwn) {
  const bool ownTerminal = GetParam();
  DoorTerminal terminal;
  int caller = terminal.master;
  std::unique_ptr<DoorProcess> door;
  if (ownTerminal) {
    terminal.UseFor(options);
    door = Start();
  } else {
    door = StartWithCallerOnASocket(caller);
  }
  Transcript seen(caller);
  ASSERT_TRUE(seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen.text();
  EXPECT_EQ(Ignores(door->pid(), SIGTSTP), !ownTerminal);
  Send(caller, "n");
  EXPECT_EQ(door->Wait(kStepMs), 0) << Errors();
  if (!ownTerminal) close(caller);
}

INSTANTIATE_TEST_SUITE_P(Doors, StopSignal, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "OnATerminalOfItsOwn" : "WithoutATerminal");
});

TEST(CallerWhoHangsUpInAWait, LeavesTheLossOfCarrierMessageOnTheSysopsScreen) {
  SysopAndCaller both;
  ASSERT_GE(both.caller, 0);
  ASSERT_TRUE(both.seen->WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << both.seen->text();
  close(std::exchange(both.caller, -1));
  EXPECT_TRUE(both.terminal->WaitForScreen("Loss of Carrier Detected!  Returning to BBS!"))
      << both.terminal->Screen();
  EXPECT_EQ(both.terminal->WaitForEnd(), 0) << both.terminal->Screen();
}

}  // namespace
}  // namespace e2e
