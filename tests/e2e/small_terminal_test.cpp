// The sysop's own terminal at 80x24, the size most terminal programs open at.
#include <gtest/gtest.h>

#include "e2e/door_process.h"
#include "e2e/tmux_session.h"

namespace e2e {
namespace {

// With one row fewer than the 80x25 of the other terminal tests, the posts must still show and the
// bottom row must hold the first status row.
TEST(SysopTerminal, EightyByTwentyFourShowsTheTextRowsAndTheFirstStatusRow) {
  ScratchDir dir;
  dir.WriteBoard();
  TmuxSession terminal(dir.path().string(), std::string(SCRIVLET_BINARY) + " door.cfg /L", 80, 24);
  ASSERT_TRUE(terminal.WaitForScreen("Please enter your name:")) << terminal.Screen();
  terminal.Text("Sam Sysop");
  terminal.Keys("Enter");
  ASSERT_TRUE(terminal.WaitForScreen("Enter a Scrivlet? (Y/")) << terminal.Screen();
  const std::string screen = terminal.Screen();
  // The capture ends in a newline, so the search starts before it. For "ab\ncd\n", 6 characters
  // long, it starts at 4, finds the newline at 2 and gives 3, where "cd" begins.
  const std::size_t lastRow = screen.rfind('\n', screen.size() - 2) + 1;
  EXPECT_NE(screen.find("Time On", lastRow), std::string::npos) << screen;
  EXPECT_NE(screen.find("Sam Sysop", lastRow), std::string::npos) << screen;
  EXPECT_NE(screen.find("Grace Hopper"), std::string::npos) << screen;
  terminal.Keys("F9");
  EXPECT_EQ(terminal.WaitForEnd(), 0);
}

}  // namespace
}  // namespace e2e
