/*
 * Checks the title screen as the caller receives it and as the local screen shows it, with and
 * without ANSI. The plain case splits the received bytes into lines and passes the five logo lines
 * to ExpectLogoLine, which parses the drawing; the ANSI case looks only at the clear sequence and
 * two colours.
 */
#include "app/title.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "app/board_test.h"

namespace {

using TitleTest = BoardTest;

// The logo's drawing rules: blocks and shadows only, each run of 2-8 blocks followed by one
// backslash, one or two blanks first.
void ExpectLogoLine(const std::string& line, std::size_t longest) {
  EXPECT_LE(line.size(), longest);
  const std::size_t first = line.find_first_not_of(' ');
  EXPECT_TRUE(first == 1 || first == 2) << line;
  for (std::size_t at = first; at < line.size();) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    // A character other than a block or a blank gives a run of 0 and fails the next check. Three
    // blocks and their backslash move the position on by 4.
    const std::size_t run = line.find_first_not_of('\xDF', at) - at;
    EXPECT_GE(run, 2u) << "column " << at;
    EXPECT_LE(run, 8u) << "column " << at;
    ASSERT_EQ(line[at + run], '\\') << "column " << at;
    at += run + 1;
  }
}

TEST_F(TitleTest, WithoutAnsiTheTitleFollowsAFormFeedInOneColour) {
  ConnectCaller(false);
  ASSERT_EQ(Run([] { ShowTitle(); }), std::nullopt);
  const std::string received = peer().TakeReceived();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received[0], '\x0C');
  EXPECT_EQ(received.find('\x1B'), std::string::npos);
  EXPECT_EQ(received.substr(1, 83), std::string(80, '\xC4') + " \r\n");

  std::istringstream lines(received.substr(84));
  std::vector<std::string> logo;
  for (std::string line; std::getline(lines, line);)
    logo.push_back(line.substr(0, line.size() - 1));
  ASSERT_EQ(logo.size(), 6u);
  EXPECT_EQ(logo[5], "");
  ASSERT_EQ(logo[4].substr(logo[4].size() - 5), " v3.0");
  // The version is cut off first, since its letters would break the drawing rules.
  logo[4].resize(logo[4].size() - 5);
  const std::size_t longest[] = {79, 76, 76, 76, 75};
  for (int line = 0; line < 5; ++line)
    ExpectLogoLine(logo[line], longest[line]);
  // The 80 rule characters fill row 1 and the blank lands on row 2, so the logo starts on row 3.
  EXPECT_EQ(Row(3), logo[0]);
  EXPECT_EQ(Row(7), logo[4] + " v3.0");
}

TEST_F(TitleTest, WithAnsiTheScreenIsClearedAndTheLogoIsLightBlue) {
  ConnectCaller(true);
  ASSERT_EQ(Run([] { ShowTitle(); }), std::nullopt);
  const std::string received = peer().TakeReceived();
  EXPECT_EQ(received.substr(0, 4), "\x1B[2J");
  EXPECT_EQ(machine.screen.AttrAt(3, 3), 0x09);
  EXPECT_EQ(machine.screen.AttrAt(1, 1), 0x0D);
}

}  // namespace
