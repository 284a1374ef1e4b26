// A sysop's terminal the door cannot draw on (a TERM terminfo does not know, or one that cannot
// place the cursor), and the keys that end the door at the local logon's name prompt.
#include <gtest/gtest.h>

#include "e2e/board_steps.h"
#include "e2e/tmux_session.h"

namespace e2e {
namespace {

class UndrawableTerminal : public ::testing::TestWithParam<const char*> {
 protected:
  UndrawableTerminal() { dir.WriteBoard(); }
  // A shell assignment put in front of the command; it replaces the TERM that tmux gives the
  // pane's programs.
  std::string Term() const { return std::string("TERM=") + GetParam(); }
  ScratchDir dir;
};

TEST_P(UndrawableTerminal, EndsALocalLogonNamingTerm) {
  TmuxSession terminal(dir.path().string(), Term() + " " + LocalLogonCommand(), 80, 25);
  // A door still running at the time limit gives no exit code, which fails this comparison as
  // well.
  EXPECT_EQ(terminal.WaitForEnd(), 1) << terminal.Screen();
  const std::string shown = terminal.ScreenAndHistory();
  EXPECT_NE(shown.find(Term()), std::string::npos) << shown;
}

TEST_P(UndrawableTerminal, IsToldAndARemoteSessionRunsOn) {
  dir.WriteDoorSys("Test Caller", 38400, 20);
  // The same number goes into the door's listen: setting and to the caller that dials it.
  const FreePort port;
  TmuxSession terminal(dir.path().string(),
                       Term() + " SCRIVLET_COM1=listen:" + std::to_string(port.number()) + " " +
                           SCRIVLET_BINARY + " door.cfg",
                       80, 25);
  DialAndPost(terminal, dir, port.number());
  // By now the caller's session may have pushed the message off the screen; the history still
  // holds it.
  const std::string shown = terminal.ScreenAndHistory();
  EXPECT_NE(shown.find(Term()), std::string::npos) << shown;
}

INSTANTIATE_TEST_SUITE_P(Terms, UndrawableTerminal, ::testing::Values("nosuchterm", "dumb"),
                         [](const auto& info) { return std::string(info.param); });

class NamePrompt : public ::testing::TestWithParam<const char*> {};

TEST_P(NamePrompt, KeyEndsTheDoor) {
  ScratchDir dir;
  dir.WriteBoard();
  TmuxSession terminal(dir.path().string(), LocalLogonCommand(), 80, 25);
  ASSERT_TRUE(terminal.WaitForScreen("Please enter your name:")) << terminal.Screen();
  // No Enter follows the name, so the key arrives while the prompt is still open.
  terminal.Text("Sam");
  terminal.Keys(GetParam());
  EXPECT_EQ(terminal.WaitForEnd(), 0) << terminal.Screen();
}

// Test names may hold only letters, digits and underscores, so C-c needs another name for its
// case.
INSTANTIATE_TEST_SUITE_P(Keys, NamePrompt, ::testing::Values("F9", "C-c"), [](const auto& info) {
  return std::string(info.param) == "F9" ? "F9" : "CtrlC";
});

}  // namespace
}  // namespace e2e
