// The sysop chats from the door's terminal with a caller on a socket; the caller's screen is drawn
// by an emulator that is not the door's.
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e/door_process.h"
#include "e2e/tmux_session.h"
#include "support/caller_screen.h"

namespace e2e {
namespace {

constexpr int kStepMs = 5000;

TEST(SysopChat, SplitScreenShowsOnTheCallersTerminalAsOnTheSysops) {
  SysopAndCaller both;
  ASSERT_TRUE(both.OpenChatAtThePostQuestion());
  TmuxSession& terminal = *both.terminal;
  Transcript& seen = *both.seen;
  const int caller = both.caller;
  // A Tab from column 73 ends the sysop's row; the caller's terminal has tab stops of its own.
  terminal.Text(std::string(72, 'a'));
  terminal.Keys("Tab");
  terminal.Text("x");
  ASSERT_TRUE(seen.WaitFor("x", kStepMs)) << seen.text();
  Send(caller, "hi");
  ASSERT_TRUE(seen.WaitFor("hi", kStepMs)) << seen.text();
  ASSERT_TRUE(terminal.WaitForScreen("hi")) << terminal.Screen();

  const CallerScreen chat(seen.text());
  EXPECT_EQ(chat.RowText(1), std::string(72, 'a'));
  EXPECT_EQ(chat.RowText(2), "x");
  EXPECT_EQ(chat.AttrAt(1, 2), 0x0F);
  EXPECT_EQ(chat.RowText(11), std::string(32, '\xCD') + "[ Chat Mode ]" + std::string(35, '\xCD'));
  EXPECT_EQ(chat.AttrAt(1, 11), 0x0E);
  EXPECT_EQ(chat.AttrAt(35, 11), 0x0A);
  EXPECT_EQ(chat.RowText(12), "hi");
  EXPECT_EQ(chat.AttrAt(1, 12), 0x0B);
  EXPECT_EQ(chat.CursorColumn(), 3);
  EXPECT_EQ(chat.CursorRow(), 12);
  const std::string sysop = terminal.Screen();
  EXPECT_NE(sysop.find(std::string(72, 'a') + "\nx\n"), std::string::npos) << sysop;

  terminal.Keys("Escape");
  ASSERT_TRUE(seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen.text();
  seen.ReadToEnd(300);
  const CallerScreen after(seen.text());
  EXPECT_TRUE(after.Find("Grace Hopper")) << seen.text();
  EXPECT_TRUE(after.Find(" Enter a Scrivlet? (Y/N)")) << seen.text();
  Send(caller, "n");
  EXPECT_EQ(terminal.WaitForEnd(), 0) << terminal.Screen();
}

// Control keys are not written on either side, and a cursor key of the caller's is one key:
// each half's column count keeps to its cursor.
TEST(SysopChat, ControlAndCursorKeysKeepTheHalvesInStep) {
  SysopAndCaller both;
  ASSERT_TRUE(both.OpenChatAtThePostQuestion());
  TmuxSession& terminal = *both.terminal;
  Transcript& seen = *both.seen;
  terminal.Text("ab");
  terminal.Keys("C-g");
  terminal.Keys("C-j");
  terminal.Text("cd");
  ASSERT_TRUE(seen.WaitFor("cd", kStepMs)) << seen.text();
  Send(both.caller, "xy\x1B[Az");
  ASSERT_TRUE(seen.WaitFor("z", kStepMs)) << seen.text();
  terminal.Text("GH");
  ASSERT_TRUE(seen.WaitFor("GH", kStepMs)) << seen.text();
  ASSERT_TRUE(terminal.WaitForScreen("abcdGH")) << terminal.Screen();

  const CallerScreen chat(seen.text());
  EXPECT_EQ(chat.RowText(1), "abcdGH");
  EXPECT_EQ(chat.RowText(2), "");
  EXPECT_EQ(chat.RowText(12), "xyz");
  EXPECT_EQ(seen.text().find('\a'), std::string::npos);
  const std::string sysop = terminal.Screen();
  EXPECT_NE(sysop.find("\nxyz\n"), std::string::npos) << sysop;

  terminal.Keys("Escape");
  ASSERT_TRUE(seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen.text();
  Send(both.caller, "n");
  EXPECT_EQ(terminal.WaitForEnd(), 0) << terminal.Screen();
}

}  // namespace
}  // namespace e2e
