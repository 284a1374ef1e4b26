// Without a sysop's terminal, each end of a session leaves one line on standard error.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "e2e/board_steps.h"

namespace e2e {
namespace {

// Checks what the door writes to standard error when a session ends. Each case sets the minutes in
// the drop file, lets act bring the end about, waits for the door to exit and compares its
// standard error with one expected line. Two further tests cover a post file that cannot be
// replaced, and a standard error that is the caller's own line, where nothing may be told.
struct SessionEnd {
  const char* name;
  int minutesLeft;
  // What the caller does once the post question shows.
  std::function<void(DoorProcess& door, Transcript& seen, int caller)> act;
  const char* reason;
  bool postSaved;
};
// GoogleTest finds this by its argument type and shows the name; without it a failure would print
// the struct as raw bytes.
void PrintTo(const SessionEnd& c, std::ostream* os) {
  *os << c.name;
}

class EndOfSession : public RemoteCaller, public ::testing::WithParamInterface<SessionEnd> {};

TEST_P(EndOfSession, IsToldOnStandardErrorInOneLine) {
  dir.WriteDoorSys("Test Caller", 38400, 20, GetParam().minutesLeft);
  int caller = -1;
  auto door = StartWithCallerOnASocket(caller);
  Transcript seen(caller);
  GetParam().act(*door, seen, caller);
  // The door must have exited before its errors are read, or the line might not be written yet.
  EXPECT_EQ(door->Wait(kStepMs), 0);
  close(caller);
  const std::string errors = Errors();
  const std::string expected =
      std::string("scrivlet: end of session: Test Caller, node 1, 0 min, ") + GetParam().reason +
      ", " + (GetParam().postSaved ? "post saved" : "no post saved") + "\n";
  // Equality, not a search, so a second line or any other output fails the case.
  EXPECT_EQ(errors, expected);
}

void Post(DoorProcess&, Transcript& seen, int caller) {
  GoThroughTheBoard(seen, {caller});
}

void WaitThenTerminate(DoorProcess& door, Transcript& seen, int) {
  // Once the question shows, the signal meets a session under way and not a door still starting.
  ASSERT_TRUE(seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen.text();
  kill(door.pid(), SIGTERM);
}

void HangUpMidPost(DoorProcess& door, Transcript& seen, int caller) {
  ASSERT_TRUE(seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen.text();
  // The hang-up comes with the keys, so it reaches the door while the door takes them: one that
  // comes while the door waits ends that wait instead.
  door.WhileStopped([caller] {
    // The y opens the post and the nine characters after it have no Enter, so not even the first
    // line is finished.
    Send(caller, "yHalf a li");
    // Shut down rather than closed, so the descriptor stays valid for the test, which closes it
    // after the door has ended.
    shutdown(caller, SHUT_RDWR);
  });
}

// With 0 minutes left the door ends by itself, without any act of the caller.
void Nothing(DoorProcess&, Transcript&, int) {}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndOfSession,
    ::testing::Values(SessionEnd{"BoardRunToItsEnd", 60, Post, "the board ran to its end", true},
                      SessionEnd{"Signal", 60, WaitThenTerminate, "SIGTERM", false},
                      SessionEnd{"LostCarrier", 60, HangUpMidPost, "lost carrier", false},
                      SessionEnd{"TimeLimit", 0, Nothing, "time limit", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteCaller, FileErrorEndIsToldWithItsNumber) {
  std::filesystem::remove(dir.path() / "scriv.dat");
  std::filesystem::create_directory(dir.path() / "scriv.dat");
  int caller = -1;
  auto door = StartWithCallerOnASocket(caller);
  // The board shows no posts; saving one cannot replace the post file.
  Transcript seen(caller);
  ASSERT_TRUE(seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen.text();
  // Sent in one go: y to post, the two lines, and y to save, which is where the directory stands
  // in the way.
  Send(caller, "yFirst line\rSecond line\ry");
  const std::optional<int> exitCode = door->Wait(kStepMs);
  ASSERT_TRUE(exitCode.has_value());
  EXPECT_NE(*exitCode, 0);
  // The number in the line must be the exit code: a door that exits with 5 has to say "file error
  // 5".
  const std::string line = "scrivlet: end of session: Test Caller, node 1, 0 min, file error " +
                           std::to_string(*exitCode) + ", no post saved\n";
  const std::string errors = Errors();
  EXPECT_NE(errors.find(line), std::string::npos) << errors;
  close(caller);
}

TEST_F(RemoteCaller, WhoseLineIsStandardErrorGetsNoEndOfSessionLine) {
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
  // One socket serves as all three streams, so an end-of-session line would reach the caller and
  // show up in received.
  options.standardInput = options.standardOutput = options.standardError = pair[1];
  auto door = Start();
  // With this copy closed, the door's side of the socket ends when the door does.
  close(pair[1]);
  ExpectThePostSaved(*door, {pair[0]});
  EXPECT_EQ(received.find("end of session"), std::string::npos) << received;
  close(pair[0]);
}

}  // namespace
}  // namespace e2e
