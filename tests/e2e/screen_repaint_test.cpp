// After chat or the shell the screen is painted back on the caller's terminal, drawn here by an
// emulator that is not the door's. A caller without ANSI cannot be sent back to where the cursor
// stood: what the door writes next starts on a row of its own.
#include <gtest/gtest.h>

#include <functional>

#include "e2e/board_steps.h"
#include "e2e/tmux_session.h"
#include "support/caller_screen.h"

namespace e2e {
namespace {

// Four posts: the pause after the third, and the fourth's header after it.
const std::string kFourPosts = kBoardPosts +
                               "Carl Poster\r\nThird post.\r\nStill here.\r\n"
                               "Dora Poster\r\nFourth post.\r\nLast one.\r\n";

// The sysop takes the screen over at the pause and gives it back: false when a step does not
// show.
struct Takeover {
  const char* name;
  std::function<bool(SysopAndCaller&)> run;
};

void PrintTo(const Takeover& takeover, std::ostream* out) {
  *out << takeover.name;
}

bool ChatInLineMode(SysopAndCaller& both) {
  both.terminal->Keys("F10");
  if (!both.seen->WaitFor("Chat mode entered", kStepMs)) return false;
  both.terminal->Keys("Escape");
  return both.seen->WaitFor("Chat mode ended", kStepMs);
}

bool Shell(SysopAndCaller& both) {
  both.terminal->Keys("M-d");
  if (!both.terminal->WaitForScreen("shellprompt:")) return false;
  both.terminal->Text("exit");
  both.terminal->Keys("Enter");
  return true;
}

std::string Rows(const CallerScreen& screen) {
  std::string rows;
  for (int row = 1; row <= screen.rows(); ++row)
    rows += screen.RowUtf8(row) + "\n";
  return rows;
}

class RepaintWithoutAnsi : public ::testing::TestWithParam<Takeover> {};

TEST_P(RepaintWithoutAnsi, EndsOnANewLine) {
  BoardSetup setup;
  setup.callerHasAnsi = false;
  setup.posts = kFourPosts;
  setup.environment = "COMSPEC=/bin/sh PS1=shellprompt: ";
  SysopAndCaller both(setup);
  ASSERT_GE(both.caller, 0);
  Transcript& seen = *both.seen;
  ASSERT_TRUE(seen.WaitFor("- Press any Key -", kStepMs)) << seen.text();
  ASSERT_TRUE(GetParam().run(both)) << seen.text() << "\n" << both.terminal->Screen();
  // The repaint: a clear, then the rows as they were, the pause among them.
  ASSERT_TRUE(seen.WaitFor("\x0C", kStepMs)) << seen.text();
  ASSERT_TRUE(seen.WaitFor("- Press any Key -", kStepMs)) << seen.text();
  Send(both.caller, "x");
  ASSERT_TRUE(seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen.text();
  seen.ReadToEnd(300);

  const CallerScreen screen(seen.text());
  const auto header = screen.Find(std::string(6, '\xCD') + " From: Dora Poster ");
  ASSERT_TRUE(header) << Rows(screen);
  EXPECT_EQ(header->first, 1);
  const auto post = screen.Find("Fourth post.");
  ASSERT_TRUE(post) << Rows(screen);
  EXPECT_EQ(post->second, header->second + 1);
  Send(both.caller, "n");
  EXPECT_EQ(both.terminal->WaitForEnd(), 0) << both.terminal->Screen();
}

INSTANTIATE_TEST_SUITE_P(Takeovers, RepaintWithoutAnsi,
                         ::testing::Values(Takeover{"Chat", ChatInLineMode},
                                           Takeover{"Shell", Shell}),
                         [](const ::testing::TestParamInfo<Takeover>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
