// The caller's screen that the end-to-end tests read: a BBS caller's terminal.
#include "support/caller_screen.h"

#include <gtest/gtest.h>

#include "terminal/output.h"

namespace {

TEST(CallerScreenTest, StartsInLightGreyOnBlack) {
  const CallerScreen screen("x");
  EXPECT_EQ(screen.AttrAt(1, 1), 0x07);
  EXPECT_EQ(screen.PenAttr(), 0x07);
}

// The door's colour sequences as a terminal that is not the door's own takes them.
TEST(CallerScreenTest, EveryColourTheDoorSendsShowsAsItsAttribute) {
  for (int attr = 0; attr < 256; ++attr) {
    const CallerScreen screen(AnsiColorSequence(static_cast<uint8_t>(attr)) + "x");
    ASSERT_EQ(screen.AttrAt(1, 1), attr);
    ASSERT_EQ(screen.PenAttr(), attr);
  }
}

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
