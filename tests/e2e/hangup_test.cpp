// A terminal that hangs up: the caller's ends the door at once, the sysop's alone leaves the
// caller served.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "e2e/board_steps.h"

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

}  // namespace
}  // namespace e2e
