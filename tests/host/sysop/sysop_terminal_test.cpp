/*
 * Paints a PC text screen into curses and reads the cells back, then checks the escape-coded text
 * made from a screen's last state. The fixture sets up a real curses screen without a terminal;
 * the second test needs no curses screen of its own.
 */
#include "host/sysop/sysop_terminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/scoped_variable.h"

namespace host {
namespace {

// ncurses on a terminal that writes to nowhere, so that what was drawn can be read back.
class OffscreenTerminal : public ::testing::Test {
 protected:
  // The order matters: colours can be started only once newterm has made a screen, and the pairs
  // are set up for the palette that was detected.
  OffscreenTerminal() {
    output_ = std::fopen("/dev/null", "w");
    input_ = std::fopen("/dev/null", "r");
    screen_ = newterm("xterm-256color", output_, input_);
    start_color();
    palette_ = DetectPalette();
    InitColourPairs(palette_);
  }
  // The screen still uses both streams, so they are closed after it has been ended and deleted.
  ~OffscreenTerminal() override {
    endwin();
    delscreen(screen_);
    std::fclose(output_);
    std::fclose(input_);
  }

  struct Drawn {
    wchar_t glyph;
    attr_t attributes;
    short pair;
  };
  Drawn At(int column, int row) {
    cchar_t cell;
    // curses takes the row first and counts from 0, while At takes column and row from 1: At(80,
    // 25) reads row 24, column 79.
    mvwin_wch(stdscr, row - 1, column - 1, &cell);
    wchar_t text[CCHARW_MAX + 1] = {};
    Drawn drawn{};
    getcchar(&cell, text, &drawn.attributes, &drawn.pair, nullptr);
    drawn.glyph = text[0];
    return drawn;
  }

  // A null device has no window size, so curses takes it from these variables. As members they are
  // set before the constructor's body calls newterm.
  ScopedVariable lines_{"LINES", "25"};
  ScopedVariable columns_{"COLUMNS", "80"};
  FILE* output_;
  FILE* input_;
  SCREEN* screen_;
  Palette palette_;
  pc::TextScreen pcScreen_;
};

TEST_F(OffscreenTerminal, DrawsCp437GlyphsInTheirColours) {
  ASSERT_EQ(palette_, Palette::kSixteen);
  pcScreen_.localAttr = 0x1E;
  pcScreen_.Write(
      "\xB0\xDB"
      "A");
  pcScreen_.localAttr = 0xCF;
  pcScreen_.GotoXY(80, 25);
  // A row is 80 cells of two bytes, the character and then its attribute, so the last cell is at
  // 24 * 160 + 79 * 2 = 3998 and its attribute at 3999. 0xCF is bright white on red, blinking.
  pcScreen_.memory()[24 * 160 + 79 * 2] = 0x01;
  pcScreen_.memory()[24 * 160 + 79 * 2 + 1] = 0xCF;
  PaintScreen(stdscr, pcScreen_, palette_);

  const Drawn shade = At(1, 1);
  EXPECT_EQ(shade.glyph, L'\u2591');
  EXPECT_EQ(PairColours(shade.pair, palette_),
            (std::pair<short, short>{COLOR_YELLOW + 8, COLOR_BLUE}));
  EXPECT_EQ(shade.attributes & A_BLINK, 0u);
  EXPECT_EQ(At(2, 1).glyph, L'\u2588');
  EXPECT_EQ(At(3, 1).glyph, L'A');

  const Drawn corner = At(80, 25);
  EXPECT_EQ(corner.glyph, L'\u263A');
  EXPECT_NE(corner.attributes & A_BLINK, 0u);
  EXPECT_EQ(PairColours(corner.pair, palette_),
            (std::pair<short, short>{COLOR_WHITE + 8, COLOR_RED}));

  const Drawn blank = At(40, 10);
  EXPECT_EQ(blank.glyph, L' ');
  EXPECT_EQ(PairColours(blank.pair, palette_), (std::pair<short, short>{COLOR_WHITE, COLOR_BLACK}));
}

TEST(LastScreen, KeepsTheRowsInUseWithTheirColours) {
  pc::TextScreen screen;
  screen.localAttr = 0x0E;
  screen.Write("Hi \xFE");
  screen.GotoXY(1, 3);
  screen.localAttr = 0x07;
  screen.Write("end");
  // Bright yellow 0x0E becomes "1;33", bold and yellow. The unused second row stays as an empty
  // line, while the rows below the third are left out.
  EXPECT_EQ(LastScreenText(screen),
            "\x1B[0;1;33;40mHi \u25A0\x1B[0m\r\n"
            "\x1B[0m\r\n"
            "\x1B[0;37;40mend\x1B[0m\r\n");
}

}  // namespace
}  // namespace host
