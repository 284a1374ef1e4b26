// Alt+D at the sysop's terminal: the shell on the cleared window with its hint, the screen
// painted back after it, the shell ended when the door is told to end, and no shell where the
// terminal may be the caller's.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/board_steps.h"
#include "e2e/tmux_session.h"
#include "host/system/program_runner.h"

namespace e2e {
namespace {

// Drives the door in a tmux window of 80 by 25, sending keys as the sysop would and reading the
// screen back as text. COMSPEC names the program that Alt+D starts, and PS1 gives it a prompt the
// tests can recognise. Each test first brings the door to the post question, then presses Alt+D
// and checks the shell, the refusal or the door's end. Screens are drawn over time, so a test
// waits for a text to appear before it checks that others are absent.
constexpr const char* kHint = "Type EXIT to return to the door.....";

// Rows count from 1: of "a\nb\n", row 2 is "b". A row past the last one is empty, so a comparison
// fails instead of reading on.
std::string Row(const std::string& screen, int row) {
  std::istringstream rows(screen);
  std::string line;
  for (int number = 1; number <= row; ++number)
    if (!std::getline(rows, line)) return "";
  return line;
}

void LogOn(TmuxSession& terminal) {
  // The name is typed only after the door asks for it. On return the door waits at the post
  // question with the posts on the screen.
  ASSERT_TRUE(terminal.WaitForScreen("Please enter your name:")) << terminal.Screen();
  terminal.Text("Sam Sysop");
  terminal.Keys("Enter");
  ASSERT_TRUE(terminal.WaitForScreen("Enter a Scrivlet? (Y/")) << terminal.Screen();
}

TEST(Shell, RunsOnTheClearedWindowBelowTheHintAndTheScreenComesBackWhole) {
  ScratchDir dir;
  dir.WriteBoard();
  TmuxSession terminal(dir.path().string(),
                       "COMSPEC=/bin/sh PS1=shellprompt: " + LocalLogonCommand(), 80, 25);
  LogOn(terminal);
  terminal.Keys("M-d");
  ASSERT_TRUE(terminal.WaitForScreen("shellprompt:")) << terminal.Screen();
  // One copy of the screen for all the checks below, so they judge the same moment.
  const std::string shell = terminal.Screen();
  EXPECT_EQ(Row(shell, 1), kHint) << shell;
  EXPECT_EQ(Row(shell, 2).rfind("shellprompt:", 0), 0u) << shell;
  EXPECT_EQ(shell.find("Ada Lovelace"), std::string::npos) << shell;
  // The sysop's status text stays: only the window above the shell's prompt and below it is
  // cleared.
  EXPECT_NE(shell.find("Time Left"), std::string::npos) << shell;

  // Well below the prompt, on rows the door's screen leaves blank: only a whole repaint
  // clears it.
  terminal.Text(
      "x=shell; for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do echo; done; "
      "echo left-by-the-$x");
  terminal.Keys("Enter");
  // The typed command has $x where the output has "shell", so this text can only come from the
  // echo, not from the command line on the screen.
  ASSERT_TRUE(terminal.WaitForScreen("left-by-the-shell")) << terminal.Screen();
  terminal.Text("exit");
  terminal.Keys("Enter");
  ASSERT_TRUE(terminal.WaitForScreen("Ada Lovelace")) << terminal.Screen();
  ASSERT_TRUE(terminal.WaitForScreen("Enter a Scrivlet? (Y/")) << terminal.Screen();
  const std::string back = terminal.Screen();
  for (const char* gone : {"left-by-the-shell", "shellprompt:", kHint})
    EXPECT_EQ(back.find(gone), std::string::npos) << gone << "\n" << back;

  // Chat opening and F9 ending the door with code 0 show that the keyboard is the door's again
  // after the shell.
  terminal.Keys("F10");
  EXPECT_TRUE(terminal.WaitForScreen("Chat")) << terminal.Screen();
  terminal.Keys("Escape");
  terminal.Keys("F9");
  EXPECT_EQ(terminal.WaitForEnd(), 0) << terminal.Screen();
}

// Where the drop file says local and no /L was given, the door's terminal may be the caller's.
TEST(Shell, IsRefusedWhereTheTerminalMayBeTheCallers) {
  ScratchDir dir;
  dir.WriteBoard();
  dir.WriteDoorSys("Test Caller", 0, 20);
  TmuxSession terminal(dir.path().string(),
                       "COMSPEC=/bin/sh " + std::string(SCRIVLET_BINARY) + " door.cfg", 80, 25);
  ASSERT_TRUE(terminal.WaitForScreen("Enter a Scrivlet? (Y/")) << terminal.Screen();
  terminal.Keys("M-d");
  // The refusal has to show first; the texts below would be absent from a screen that has not
  // changed yet, too.
  EXPECT_TRUE(terminal.WaitForScreen("Alt+D")) << terminal.Screen();
  const std::string screen = terminal.Screen();
  EXPECT_EQ(screen.find("dropped to DOS"), std::string::npos) << screen;
  EXPECT_EQ(screen.find(kHint), std::string::npos) << screen;
  terminal.Keys("F9");
  EXPECT_EQ(terminal.WaitForEnd(), 0) << terminal.Screen();
}

struct StoppedShell {
  const char* name;
  const char* onHangup;  // the shell's trap for SIGHUP
  bool seesHangup;
};
void PrintTo(const StoppedShell& c, std::ostream* os) {
  *os << c.name;
}

class ShellWhenTheDoorIsTerminated : public ::testing::TestWithParam<StoppedShell> {};

TEST_P(ShellWhenTheDoorIsTerminated, IsEndedAndTheDoorEnds) {
  ScratchDir dir;
  dir.WriteBoard();
  // The script writes its parent's process number, which is the door's, and sets its trap before
  // it says shell-ready, so both are in place once that text shows. The sleeps are short because
  // sh runs a trap only after the current command ends.
  dir.Write("shell", "#!/bin/sh\necho $PPID > door.pid\ntrap '" + std::string(GetParam().onHangup) +
                         "' HUP\necho shell-ready\nwhile :; do sleep 0.1; done\n");
  chmod((dir.path() / "shell").c_str(), 0755);
  TmuxSession terminal(dir.path().string(), "COMSPEC=./shell " + LocalLogonCommand(), 80, 25);
  LogOn(terminal);
  terminal.Keys("M-d");
  ASSERT_TRUE(terminal.WaitForScreen("shell-ready")) << terminal.Screen();
  int doorPid = 0;
  std::ifstream(dir.path() / "door.pid") >> doorPid;
  // If the number could not be read it is still 0, and kill with 0 would signal the test's own
  // process group.
  ASSERT_GT(doorPid, 1);
  kill(doorPid, SIGTERM);
  // A shell that ignores the hang-up can last the whole grace time, so the wait is that time plus
  // one step.
  EXPECT_EQ(terminal.WaitForEnd(host::kStopGraceMs + kStepMs), 0) << terminal.Screen();
  EXPECT_EQ(std::filesystem::exists(dir.path() / "hangup-seen"), GetParam().seesHangup);
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts);
}

// An empty trap makes sh ignore SIGHUP, so the second shell loops on until the door ends it by
// other means, and hangup-seen is never written.
INSTANTIATE_TEST_SUITE_P(Traps, ShellWhenTheDoorIsTerminated,
                         ::testing::Values(StoppedShell{"EndsOnHangup",
                                                        "echo > hangup-seen; exit 0", true},
                                           StoppedShell{"IgnoresHangup", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
