#include "app/title.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "app/board_test.h"

namespace {

using TitleTest = BoardTest;

// The logo's drawing rules: blocks and shadows only, each run of 2-8 blocks followed by one
// backslash, the first run at one of the given columns (from 0).
void ExpectLogoLine(const std::string& line, std::size_t longest,
                    const std::vector<std::size_t>& firstRunAt) {
  EXPECT_LE(line.size(), longest);
  const std::size_t first = line.find_first_not_of(' ');
  EXPECT_NE(std::find(firstRunAt.begin(), firstRunAt.end(), first), firstRunAt.end()) << line;
  for (std::size_t at = first; at < line.size();) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t run = line.find_first_not_of('\xDF', at) - at;
    EXPECT_GE(run, 2u) << "column " << at;
    EXPECT_LE(run, 8u) << "column " << at;
    ASSERT_EQ(line[at + run], '\\') << "column " << at;
    at += run + 1;
  }
}

class TitleWithoutAnsi : public TitleTest {
 protected:
  TitleWithoutAnsi() {
    ConnectCaller(false);
    EXPECT_EQ(Run([] { ShowTitle(); }), std::nullopt);
    received = peer().TakeReceived();
  }
  // The five lines of the logo as the caller got them, the version cut off the last.
  std::vector<std::string> Logo() const {
    std::istringstream lines(received.substr(84));
    std::vector<std::string> logo;
    for (std::string line; std::getline(lines, line);)
      logo.push_back(line.substr(0, line.size() - 1));
    if (logo.size() == 6 && logo[5].empty() && logo[4].ends_with(" v3.0")) {
      logo[4].resize(logo[4].size() - 5);
      logo.pop_back();
    }
    return logo;
  }
  // The blocks in columns from..to (from 0, bounds included) of a logo line.
  static std::size_t Blocks(const std::string& line, std::size_t from, std::size_t to) {
    const std::string cells = line.substr(from, to - from + 1);
    return static_cast<std::size_t>(std::count(cells.begin(), cells.end(), '\xDF'));
  }

  std::string received;
};

TEST_F(TitleWithoutAnsi, TheTitleFollowsAFormFeedInOneColour) {
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received[0], '\x0C');
  EXPECT_EQ(received.find('\x1B'), std::string::npos);
  EXPECT_EQ(received.substr(1, 83), std::string(80, '\xC4') + " \r\n");

  const std::vector<std::string> logo = Logo();
  ASSERT_EQ(logo.size(), 5u);
  // One or two blanks start a line; the S's lower stroke stands alone at the letter's right,
  // under the end of its top bar.
  const std::size_t sLowerStroke = logo[0].find('\\') - 1;
  const std::vector<std::size_t> firstRunAt[] = {{1, 2}, {1, 2}, {1, 2}, {sLowerStroke}, {1, 2}};
  const std::size_t longest[] = {79, 76, 76, 76, 75};
  for (int line = 0; line < 5; ++line)
    ExpectLogoLine(logo[line], longest[line], firstRunAt[line]);
  EXPECT_EQ(Row(3), logo[0]);
  EXPECT_EQ(Row(7), logo[4] + " v3.0");
}

// The first letter reaches from the line's start to its top bar's shadow. Its upper stroke
// stands at its left only and its lower stroke at its right only, as an S has them; a stroke at
// both sides of the lower half makes a 6.
TEST_F(TitleWithoutAnsi, TheFirstLetterIsAnS) {
  const std::vector<std::string> logo = Logo();
  ASSERT_EQ(logo.size(), 5u);
  const std::size_t right = logo[0].find('\\');
  const std::size_t middle = right / 2;
  EXPECT_GT(Blocks(logo[1], 0, middle), 0u) << logo[1];
  EXPECT_EQ(Blocks(logo[1], middle + 1, right), 0u) << logo[1];
  EXPECT_EQ(Blocks(logo[3], 0, middle), 0u) << logo[3];
  EXPECT_GT(Blocks(logo[3], middle + 1, right), 0u) << logo[3];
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
