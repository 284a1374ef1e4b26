// The caller's screen that the end-to-end tests read: a BBS caller's terminal.
#include "support/caller_screen.h"

#include <gtest/gtest.h>

#include "terminal/output.h"

namespace {

TEST(CallerScreenTest, StartsInLightGreyOnBlack) {
  const CallerScreen screen("x");
  // The written cell and the pen are checked apart: AttrAt reads the cell holding the x, PenAttr
  // the colour the next character would take.
  EXPECT_EQ(screen.AttrAt(1, 1), 0x07);
  EXPECT_EQ(screen.PenAttr(), 0x07);
}

// The door's colour sequences as a terminal that is not the door's own takes them.
TEST(CallerScreenTest, EveryColourTheDoorSendsShowsAsItsAttribute) {
  for (int attr = 0; attr < 256; ++attr) {
    // The x gives the colour a cell to land in, so both the drawn attribute and the pen can be
    // compared. The range runs through 255 to take in the blink bit, 0x80.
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
    // Text stands in rows 1 and 5 before the clear, so a clear that wiped just the cursor's row
    // would show.
    const CallerScreen screen("old\r\n\x1B[5;9Hmore" + clear + "new");
    // substr(1) drops the control byte from the failure message, leaving "[2J" for the escape
    // sequence and nothing for the form feed.
    EXPECT_EQ(screen.RowText(1), "new") << clear.substr(1);
    EXPECT_EQ(screen.RowText(5), "") << clear.substr(1);
    EXPECT_EQ(screen.CursorColumn(), 4);
    EXPECT_EQ(screen.CursorRow(), 1);
  }
}

TEST(CallerScreenTest, FindsTextAndTheCursor) {
  const CallerScreen screen("\x1B[7;20Hthe text\x1B[3;5H");
  // Find answers column first, while the sequence gives row first: "the text" starts at column 20,
  // so "text" starts at 24 of row 7.
  EXPECT_EQ(screen.Find("text"), std::make_pair(24, 7));
  EXPECT_EQ(screen.Find("absent"), std::nullopt);
  EXPECT_EQ(screen.CursorColumn(), 5);
  EXPECT_EQ(screen.CursorRow(), 3);
}

TEST(CallerScreenTest, AClearingCodeSplitBetweenFeedsStillPutsTheCursorHome) {
  CallerScreen screen;
  // The code is cut after its bracket and again after the 2, so the screen must carry a half-read
  // sequence from one Feed to the next.
  screen.Feed("old\x1B[5;9Hmore\x1B[");
  screen.Feed("2");
  screen.Feed("Jnew");
  EXPECT_EQ(screen.RowText(1), "new");
  EXPECT_EQ(screen.RowText(5), "");
  EXPECT_EQ(screen.CursorColumn(), 4);
  EXPECT_EQ(screen.CursorRow(), 1);
}

TEST(CallerScreenTest, AUtf8TerminalShowsACharacterOfSeveralBytesInOneCell) {
  CallerScreen screen(CallerScreen::Charset::kUtf8);
  // The two bytes of the last letter arrive in separate feeds. It must still fill one cell, the
  // seventh, which leaves the cursor at column 8.
  screen.Feed("\u2500\u2580 Caf\xC3");
  screen.Feed("\xA9");
  EXPECT_EQ(screen.RowUtf8(1), "\u2500\u2580 Caf\u00E9");
  // RowText gives the same cells as PC character codes, one byte per cell, whatever the charset of
  // the line.
  EXPECT_EQ(screen.RowText(1), "\xC4\xDF Caf\x82");
  EXPECT_EQ(screen.CharAt(7, 1), 0x82);
  EXPECT_EQ(screen.CursorColumn(), 8);
}

TEST(CallerScreenTest, APcTerminalShowsEveryByteAsAGlyphOfItsOwn) {
  CallerScreen screen;
  screen.Feed("Caf\xC3\xA9");
  EXPECT_EQ(screen.RowText(1), "Caf\xC3\xA9");
  EXPECT_EQ(screen.RowUtf8(1), "Caf\u251C\u2310");
  EXPECT_EQ(screen.CursorColumn(), 6);
}

// How far a UTF-8 character moves the cursor tells the two terminals apart.
TEST(CallerScreenTest, AnswersWhereTheCursorStandsOncePerRequest) {
  const std::string probe = "\x1B[3;7H\x1B[6n\xC3\xA9\x1B[6n";
  CallerScreen utf8(CallerScreen::Charset::kUtf8);
  utf8.Feed(probe);
  // The first answer is column 7 on both terminals; the two-byte character then moves this one to
  // 8 and the PC one to 9.
  EXPECT_EQ(utf8.TakeAnswers(), "\x1B[3;7R\x1B[3;8R");
  EXPECT_EQ(utf8.TakeAnswers(), "");
  CallerScreen pc;
  pc.Feed(probe);
  EXPECT_EQ(pc.TakeAnswers(), "\x1B[3;7R\x1B[3;9R");
  EXPECT_EQ(pc.TakeAnswers(), "");
}

TEST(CallerScreenTest, ASmallerTerminalWrapsAndStopsTheCursorAtItsEdges) {
  CallerScreen screen(CallerScreen::Charset::kCp437, 40, 10);
  EXPECT_EQ(screen.columns(), 40);
  EXPECT_EQ(screen.rows(), 10);
  // Of the 45 characters 40 fill row 1 and 5 wrap to row 2; the move to 99;99 stops at column 40,
  // row 10.
  screen.Feed(std::string(45, 'x') + "\x1B[10;1Hbottom\x1B[99;99H");
  EXPECT_EQ(screen.RowText(1), std::string(40, 'x'));
  EXPECT_EQ(screen.RowText(2), "xxxxx");
  EXPECT_EQ(screen.Find("bottom"), std::make_pair(1, 10));
  EXPECT_EQ(screen.CursorColumn(), 40);
  EXPECT_EQ(screen.CursorRow(), 10);
  // A line feed on the bottom row scrolls the screen up by one, so row 2's text is now in row 1.
  screen.Feed("\r\n");
  EXPECT_EQ(screen.Find("bottom"), std::make_pair(1, 9));
  EXPECT_EQ(screen.RowText(1), "xxxxx");
}

// What the xterm profile of the caller's line has to make up for.
TEST(CallerScreenTest, AnXtermTakesAFormFeedForALineFeedAndLeavesTheCursorOnAClear) {
  CallerScreen screen(CallerScreen::Charset::kCp437, 80, 24, CallerScreen::Kind::kXterm);
  // "more" ends with the cursor at column 13 of row 5; the form feed moves it down one row in the
  // same column and erases nothing.
  screen.Feed("old\r\n\x1B[5;9Hmore\x0C");
  EXPECT_EQ(screen.RowText(1), "old");
  EXPECT_EQ(screen.CursorColumn(), 13);
  EXPECT_EQ(screen.CursorRow(), 6);
  screen.Feed("\x1B[2J");
  EXPECT_EQ(screen.RowText(1), "");
  EXPECT_EQ(screen.CursorColumn(), 13);
  EXPECT_EQ(screen.CursorRow(), 6);
}

TEST(CallerScreenTest, AnXtermWrapsARowOnlyWithTheCharacterAfterItsLastColumn) {
  CallerScreen screen(CallerScreen::Charset::kCp437, 80, 24, CallerScreen::Kind::kXterm);
  // The 80th character leaves the wrap pending, so the CR LF that follows goes to row 2 and not to
  // row 3.
  screen.Feed(std::string(80, 'x'));
  EXPECT_EQ(screen.CursorColumn(), 80);
  EXPECT_EQ(screen.CursorRow(), 1);
  screen.Feed("\r\nnext");
  EXPECT_EQ(screen.Find("next"), std::make_pair(1, 2));
}

}  // namespace
