/*
 * Feeds raw shell output to a ShellScreen and checks the text, cursor and colours that result.
 * Begin sets the number of rows the shell has and comes before the first Take; Resize changes that
 * number later. Take may be called repeatedly, each call going on from the cursor and colours the
 * last one left.
 */
#include "host/console/shell_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace console {
namespace {

// What a shell wrote, and where on the console's screen a text then stands.
struct ShellOutput {
  const char* what;
  std::string bytes;
  int row;
  std::string rowText;
  int cursorColumn;
  int cursorRow;
};
void PrintTo(const ShellOutput& c, std::ostream* os) {
  *os << c.what;
}

class ShellOutputs : public ::testing::TestWithParam<ShellOutput> {};

TEST_P(ShellOutputs, ShowAsAnAnsiTerminalShowsThem) {
  ShellScreen shell;
  shell.Begin(25);
  shell.Take(GetParam().bytes);
  EXPECT_EQ(shell.screen().RowText(GetParam().row), GetParam().rowText);
  EXPECT_EQ(shell.screen().cursorColumn(), GetParam().cursorColumn);
  EXPECT_EQ(shell.screen().cursorRow(), GetParam().cursorRow);
}

const std::string kEighty(80, 'x');

// In PositionAndMoves, "q" at row 3, column 5 leaves the cursor in column 6; two rows up "w" lands
// there, and three columns on "e" lands in column 10. A full row leaves the cursor on column 80
// with the wrap pending, so a CR LF after it does not add an empty row.
INSTANTIATE_TEST_SUITE_P(
    ShellScreen, ShellOutputs,
    ::testing::Values(
        ShellOutput{"LinesEndedByCrLf", "one\r\ntwo", 2, "two", 4, 2},
        ShellOutput{"AFullRowWrapsWithTheNextGlyph", kEighty + "y", 2, "y", 2, 2},
        ShellOutput{"AFullRowEndedByCrLfTakesOneRow", kEighty + "\r\nz", 2, "z", 2, 2},
        ShellOutput{"AFullRowKeepsTheCursorOnItsLastColumn", kEighty, 1, kEighty, 80, 1},
        ShellOutput{"PositionAndMoves", "\x1B[3;5Hq\x1B[2Aw\x1B[3Ce", 1, "     w   e", 11, 1},
        ShellOutput{"ClearToTheEndOfTheLine", "abcd\x1B[3D\x1B[K", 1, "a", 2, 1},
        ShellOutput{"ClearTheScreenKeepsTheCursor", "ab\r\ncd\x1B[2J", 1, "", 3, 2},
        ShellOutput{"ATabGoesToTheNextStop", "a\tb", 1, "a       b", 10, 1},
        ShellOutput{"Utf8AsThePcsGlyphs", "caf\xC3\xA9", 1, "caf\x82", 5, 1},
        ShellOutput{"ATitleIsDropped", "\x1B]2;planted\aok", 1, "ok", 3, 1},
        ShellOutput{"ATitleEndedByEscBackslashIsDropped", "\x1B]2;planted\x1B\\ok", 1, "ok", 3, 1},
        ShellOutput{"APrivateModeIsDropped", "\x1B[?1049hok", 1, "ok", 3, 1},
        ShellOutput{"ACharacterSetChoiceIsDropped", "\x1B(Bok", 1, "ok", 3, 1},
        ShellOutput{"OtherControlBytesAreDropped",
                    "a\x01\x0E\x7F"
                    "b",
                    1, "ab", 3, 1}),
    [](const ::testing::TestParamInfo<ShellOutput>& info) { return info.param.what; });

TEST(ShellScreen, ColoursAreTheDoorsAndTwoHundredFiftySixColourCodesChangeNothing) {
  ShellScreen shell;
  shell.Begin(25);
  // The codes 38;5;196 have to be skipped as a group; read singly, the 5 would mean blink. The 0
  // before them still resets to 0x07, and 44 then adds the blue background.
  shell.Take("\x1B[1;31ma\x1B[0;38;5;196mb\x1B[44mc");
  EXPECT_EQ(shell.screen().AttrAt(1, 1), 0x0C);  // bright red
  EXPECT_EQ(shell.screen().AttrAt(2, 1), 0x07);
  EXPECT_EQ(shell.screen().AttrAt(3, 1), 0x17);  // grey on blue
}

TEST(ShellScreen, TheShellsRowsScrollAndFewerRowsKeepTheCursorsRow) {
  ShellScreen shell;
  shell.Begin(24);
  for (int line = 1; line <= 25; ++line)
    shell.Take("line " + std::to_string(line) + "\r\n");
  EXPECT_EQ(shell.screen().RowText(23), "line 25");
  EXPECT_EQ(shell.screen().RowText(25), "");
  shell.Resize(20);
  // Shrinking to 20 rows moves the text up by four, so the cursor's row 24 becomes row 20 and the
  // line above it stays next to it.
  EXPECT_EQ(shell.screen().RowText(19), "line 25");
  EXPECT_EQ(shell.screen().cursorRow(), 20);
}

}  // namespace
}  // namespace console
