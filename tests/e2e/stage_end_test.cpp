// The real door ended at each stage of a session: by the caller hanging up, or by a signal.
// It ends with exit code 0, leaves the post file as it was and does not linger.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>

#include "e2e/door_process.h"
#include "e2e/tmux_session.h"

namespace e2e {
namespace {

constexpr int kStepMs = 5000;
constexpr int kExitMs = 5000;
const std::string kThreePosts =
    "Ada Lovelace\r\nFirst post.\r\nThe engine runs.\r\n"
    "Grace Hopper\r\nFound a moth.\r\nTaped it in the log.\r\n"
    "Alan Turing\r\nA test.\r\nOf the machine.\r\n";

enum class Stage { kTitle, kPause, kPostQuestion, kMidPost, kSaveQuestion };
// kHangUp: the caller's line ends; the others are signals to the door.
enum class End { kHangUp, kTerminate, kInterrupt };

struct StageEnd {
  const char* name;
  Stage stage;
  End end;
};

void PrintTo(const StageEnd& stageEnd, std::ostream* out) {
  *out << stageEnd.name;
}

// Takes the caller to the stage, reading what the door sends as a terminal would.
void GoTo(Stage stage, int caller, Transcript& seen) {
  if (stage == Stage::kTitle) return;
  ASSERT_TRUE(seen.WaitFor("- Press any Key -", kStepMs)) << seen.text();
  if (stage == Stage::kPause) return;
  Send(caller, " ");
  ASSERT_TRUE(seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen.text();
  if (stage == Stage::kPostQuestion) return;
  Send(caller, "y");
  ASSERT_TRUE(seen.WaitFor("Begin your 2 line Scrivlet", kStepMs)) << seen.text();
  if (stage == Stage::kMidPost) return;  // the caller is still typing as the session ends
  Send(caller, "Half a line\rand the other\r");
  ASSERT_TRUE(seen.WaitFor("Do you wish to save this Scrivlet? (", kStepMs)) << seen.text();
}

class SessionEnd : public ::testing::TestWithParam<StageEnd> {};

TEST_P(SessionEnd, EndsTheDoorAtOnceWithCodeZeroAndTheFileAsItWas) {
  ScratchDir dir;
  dir.WriteBoard();
  dir.Write("scriv.dat", kThreePosts);
  dir.WriteDoorSys("Test Caller", 38400, 20);
  // The door is at its title only for a moment: a hang-up there is one that came with the call.
  // It is on the line before the door starts, or a busy machine could let the door reach its
  // first wait first.
  const bool hangUpAtTheTitle = GetParam().stage == Stage::kTitle && GetParam().end == End::kHangUp;
  const FreePort port;
  int pair[2] = {-1, -1};
  DoorOptions options;
  if (hangUpAtTheTitle) {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    shutdown(pair[0], SHUT_WR);
    options.arguments = {"door.cfg"};
    options.directory = dir.path();
    options.passOn = pair[1];
    options.environment["SCRIVLET_COM1"] = "fd:3";
  } else {
    options = OnListenLine(dir, port.number());
  }
  DoorProcess door(options);
  const int caller = hangUpAtTheTitle ? pair[0] : ConnectTo(port.number());
  if (pair[1] >= 0) close(pair[1]);
  ASSERT_GE(caller, 0);
  Transcript seen(caller);
  GoTo(GetParam().stage, caller, seen);

  const bool midPost = GetParam().stage == Stage::kMidPost;
  const auto endedAt = std::chrono::steady_clock::now();
  switch (GetParam().end) {
    case End::kHangUp:
      // Mid-post the hang-up comes with the last keys, so it reaches the door while the door
      // takes them: one that comes while the door waits ends that wait instead.
      door.WhileStopped([&] {
        if (midPost) Send(caller, "Half a li");
        close(caller);
      });
      break;
    case End::kTerminate:
      if (midPost) Send(caller, "Half a li");
      kill(door.pid(), SIGTERM);
      break;
    case End::kInterrupt:
      kill(door.pid(), SIGINT);
      break;
  }
  EXPECT_EQ(door.Wait(kExitMs), 0);
  const auto exitMs = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - endedAt);
  RecordProperty("exit_ms", static_cast<int>(exitMs.count()));
  EXPECT_EQ(dir.Read("scriv.dat"), kThreePosts);
  if (GetParam().end != End::kHangUp) close(caller);
}

// A hang-up is seen at the start of a wait; while the door waits it is let go at the inactivity
// limit, so only the stages where the door is busy are hung up on here.
INSTANTIATE_TEST_SUITE_P(
    Stages, SessionEnd,
    ::testing::Values(StageEnd{"TitleHangUp", Stage::kTitle, End::kHangUp},
                      StageEnd{"TitleTerminate", Stage::kTitle, End::kTerminate},
                      StageEnd{"TitleInterrupt", Stage::kTitle, End::kInterrupt},
                      StageEnd{"PauseTerminate", Stage::kPause, End::kTerminate},
                      StageEnd{"PostQuestionTerminate", Stage::kPostQuestion, End::kTerminate},
                      StageEnd{"PostQuestionInterrupt", Stage::kPostQuestion, End::kInterrupt},
                      StageEnd{"MidPostHangUp", Stage::kMidPost, End::kHangUp},
                      StageEnd{"MidPostTerminate", Stage::kMidPost, End::kTerminate},
                      StageEnd{"SaveQuestionTerminate", Stage::kSaveQuestion, End::kTerminate}),
    [](const ::testing::TestParamInfo<StageEnd>& info) { return info.param.name; });

// In split-screen chat the door watches the line all along: no key may ever come again.
TEST(SessionEndAtTheSysopsTerminal, CallerWhoHangsUpInChatEndsTheDoorWithTheCarrierMessage) {
  SysopAndCaller both;
  ASSERT_TRUE(both.OpenChatAtThePostQuestion());
  Send(both.caller, "bye");
  ASSERT_TRUE(both.terminal->WaitForScreen("bye")) << both.terminal->Screen();
  close(both.caller);
  both.caller = -1;
  EXPECT_EQ(both.terminal->WaitForEnd(kExitMs), 0) << both.terminal->Screen();
  EXPECT_TRUE(both.terminal->WaitForScreen("Loss of Carrier Detected!  Returning to BBS!"))
      << both.terminal->Screen();
  EXPECT_EQ(both.dir.Read("scriv.dat").find("bye"), std::string::npos);
}

TEST(SessionEndAtTheSysopsTerminal, SigtermInChatEndsTheDoorWithCodeZero) {
  SysopAndCaller both;
  ASSERT_TRUE(both.OpenChatAtThePostQuestion());
  kill(both.terminal->Pid(), SIGTERM);
  EXPECT_EQ(both.terminal->WaitForEnd(kExitMs), 0) << both.terminal->Screen();
  EXPECT_EQ(both.dir.Read("scriv.dat").find("Test Caller"), std::string::npos);
}

}  // namespace
}  // namespace e2e
