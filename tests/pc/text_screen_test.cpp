// Scrolling the text screen: a line feed on the window's bottom row moves the window's cells,
// and only those, up a row. A backspace moves left within the window.
#include "pc/text_screen.h"

#include <gtest/gtest.h>

#include "support/text_windows.h"

namespace {

class TextScreenScrollTest : public ::testing::TestWithParam<TextWindow> {};

TEST_P(TextScreenScrollTest, MovesOnlyTheWindowUpAndBlanksItsBottomRow) {
  const TextWindow& window = GetParam();
  pc::TextScreen screen;
  // Each cell tells its place, so that a cell moved to the wrong one shows.
  for (int row = 1; row <= pc::TextScreen::kRows; ++row)
    for (int column = 1; column <= pc::TextScreen::kColumns; ++column) {
      uint8_t* cell = screen.memory() + ((row - 1) * pc::TextScreen::kColumns + column - 1) * 2;
      cell[0] = static_cast<uint8_t>('0' + column % 64);
      cell[1] = static_cast<uint8_t>(row);
    }
  const pc::TextScreen before = screen;
  screen.Window(window.left, window.top, window.right, window.bottom);
  screen.GotoXY(1, window.Height());
  screen.localAttr = 0x1E;
  screen.Write('\n');

  for (int row = 1; row <= pc::TextScreen::kRows; ++row)
    for (int column = 1; column <= pc::TextScreen::kColumns; ++column) {
      uint8_t ch = before.CharAt(column, row), attr = before.AttrAt(column, row);
      if (window.Holds(column, row) && row < window.bottom) {
        ch = before.CharAt(column, row + 1);
        attr = before.AttrAt(column, row + 1);
      } else if (window.Holds(column, row)) {
        ch = ' ';
        attr = 0x1E;
      }
      ASSERT_EQ(screen.CharAt(column, row), ch) << column << "," << row;
      ASSERT_EQ(screen.AttrAt(column, row), attr) << column << "," << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, TextScreenScrollTest, TextWindows(), TextWindowName);

class TextScreenBackspaceTest : public ::testing::TestWithParam<TextWindow> {};

// A backspace moves the cursor one column left and stops at the window's left edge.
TEST_P(TextScreenBackspaceTest, MovesLeftAndStopsAtTheWindowsLeftEdge) {
  const TextWindow& window = GetParam();
  pc::TextScreen screen;
  screen.Window(window.left, window.top, window.right, window.bottom);
  screen.GotoXY(window.Width(), 1);
  for (int step = 1; step < window.Width(); ++step)
    screen.Write('\b');
  EXPECT_EQ(screen.WhereX(), 1);
  screen.Write('\b');
  EXPECT_EQ(screen.WhereX(), 1);
  EXPECT_EQ(screen.WhereY(), 1);
  EXPECT_EQ(screen.cursorColumn(), window.left);
}

INSTANTIATE_TEST_SUITE_P(Windows, TextScreenBackspaceTest, TextWindows(), TextWindowName);

}  // namespace
