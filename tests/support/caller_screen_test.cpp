// The caller's screen that the end-to-end tests read: a BBS caller's terminal.
#include "support/caller_screen.h"

#include <gtest/gtest.h>

namespace {

struct ColourCase {
  const char* name;
  std::string sequence;
  uint8_t attr;
};

class CallerScreenColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(CallerScreenColourTest, CellsTakeThePcAttribute) {
  const CallerScreen screen(GetParam().sequence + "x");
  EXPECT_EQ(screen.CharAt(1, 1), 'x');
  EXPECT_EQ(screen.AttrAt(1, 1), GetParam().attr);
  EXPECT_EQ(screen.PenAttr(), GetParam().attr);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, CallerScreenColourTest,
    ::testing::Values(ColourCase{"Default", "", 0x07},
                      ColourCase{"YellowOnBlue", "\x1B[0;1;33;44m", 0x1E},
                      ColourCase{"BlinkingBrightRed", "\x1B[0;5;1;31;40m", 0x8C},
                      ColourCase{"Cyan", "\x1B[0;36;40m", 0x03},
                      ColourCase{"ResetToGrey", "\x1B[0;1;35;42m\x1B[0;37;40m", 0x07}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CallerScreenTest, ShowsThePcCharacterSet) {
  const CallerScreen screen("\xCD\xFE\xB0 ok");
  EXPECT_EQ(screen.RowText(1), "\xCD\xFE\xB0 ok");
}

TEST(CallerScreenTest, FormFeedAndClearScreenPutTheCursorHome) {
  for (const std::string clear : {"\x0C", "\x1B[2J"}) {
    const CallerScreen screen("old\r\n\x1B[5;9Hmore" + clear + "new");
    EXPECT_EQ(screen.RowText(1), "new") << clear.substr(1);
    EXPECT_EQ(screen.RowText(5), "") << clear.substr(1);
    EXPECT_EQ(screen.CursorColumn(), 4);
    EXPECT_EQ(screen.CursorRow(), 1);
  }
}

TEST(CallerScreenTest, FindsTextAndTheCursor) {
  const CallerScreen screen("\x1B[7;20Hthe text\x1B[3;5H");
  EXPECT_EQ(screen.Find("text"), std::make_pair(24, 7));
  EXPECT_EQ(screen.Find("absent"), std::nullopt);
  EXPECT_EQ(screen.CursorColumn(), 5);
  EXPECT_EQ(screen.CursorRow(), 3);
}

}  // namespace
