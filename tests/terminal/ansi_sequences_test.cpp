// The emulator's sequences as data: the bytes of each case go to a window whose cells all hold a
// marker glyph (the status rows beneath it too), and the case names the cells, cursor and
// attribute they leave. Every cell a case does not name must still hold the marker. Each case
// runs given whole, as the output path gives texts, and a byte at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "support/door_test.h"
#include "support/text_windows.h"
#include "terminal/ansi_emulator.h"

namespace {

using namespace std::string_literals;

// No case writes glyph 0xFA, so a cell still holding it was left alone. With every cell alike, a
// scroll shows only in the text that moved up and in the blank row that came in. "ab\n" on row 23
// leaves "ab" on row 22 and 80 blanks on row 23, and the rest still reads as marker.
constexpr uint8_t kMarker = 0xFA;
// Differs from 0x07 and from every attribute the cases expect in a cell, so a cell rewritten in
// the wrong attribute alone is caught too.
constexpr uint8_t kMarkerAttr = 0x01;
// A cell is two bytes, glyph then attribute, so the cell below lies 160 bytes further on.
constexpr int kRowBytes = 80 * 2;

// Glyphs expected from a cell on, in one row, in screen columns and rows.
struct Cells {
  // Counted from 1 over the whole screen, unlike the cursor fields of SequenceCase, which count
  // within the window. In kNarrow, window column 5 of row 2 is screen column 10 + 5 - 1 = 14 of
  // row 5 + 2 - 1 = 6.
  int column, row;
  // Runs to the right from the given cell, one byte a cell. A std::string can hold a NUL, which
  // EscapeThenNulShowsItsGlyph expects as a glyph.
  std::string glyphs;
  uint8_t attr = 0x07;
};

// Edges are inclusive screen positions counted from 1. The default takes the full width of rows 1
// to 23 and leaves the status rows outside, so a clear or scroll that reached them would overwrite
// markers.
struct Window {
  int left = 1, top = 1, right = 80, bottom = 23;
};

// One row of the table, written with designated initializers so that a case names only what
// departs from the defaults. New fields need a default that suits the existing cases, and the
// initializers must keep the order of declaration.
struct SequenceCase {
  const char* name;
  // Literals with a NUL inside need the s suffix, as in "a\0b"s, since a plain literal would end
  // at the NUL when it becomes a string.
  std::string bytes;
  int startColumn = 1, startRow = 1;  // in the window
  std::vector<Cells> cells = {};
  // The default is the window's first cell, not the start position. A case that starts elsewhere
  // and leaves the cursor there must say so, as ZeroKDoesNothing does with column 3 and row 3,
  // while Home can leave both out.
  int column = 1, row = 1;  // the cursor afterwards, in the window
  // The current attribute after the last byte, which need not be that of the cells. The low four
  // bits are the foreground, the next three the background and the top bit is blink. For
  // "0;5;1;31;40", blink gives 0x80, bright 0x08 and red 0x04, together 0x8C.
  uint8_t attr = 0x07;
  int bells = 0;
  // Counts ESC and "[" as well: ESC [ 1 2 ; gives 5. It stops at 255 however many parameter bytes
  // follow, and goes back to 0 once a sequence ends, whether it was carried out or dropped.
  int pending = 0;  // bytes of a sequence still waiting for its end
  Window window = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SequenceCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const SequenceCase& c, std::ostream* os) {
  *os << c.name;
}

std::string Blanks(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}

// The window's every cell blank in the attribute.
std::vector<Cells> Cleared(uint8_t attr, Window window = {}) {
  // One entry per row, because a Cells run stays in its row. The window's own edges serve directly
  // as screen positions: kNarrow gives rows 5 to 12, each with 30 - 10 + 1 = 21 blanks from column
  // 10.
  std::vector<Cells> rows;
  for (int row = window.top; row <= window.bottom; ++row)
    rows.push_back({window.left, row, Blanks(window.right - window.left + 1), attr});
  return rows;
}

// The order matters, since ExpectedScreen lays later cells over earlier ones. In ClearThenText the
// "x" has to come after the blanks, or the blank of cell 1,1 would cover it.
std::vector<Cells> And(std::vector<Cells> first, const std::vector<Cells>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// Has to be defined before kCases: both are filled in at run time, in the order they stand in this
// file, and the table builds its bytes from this string.
const std::string kCsi = "\x1B[";
// 21 columns by 8 rows, away from every edge of the screen, so that an emulator mixing up window
// and screen positions fails. Its cell 1,1 is screen column 10, row 5, and a row number of 9 or a
// column of 22 is already outside.
constexpr Window kNarrow{10, 5, 30, 12};

// clang-format off
const SequenceCase kCases[] = {
    // Plain bytes.
    {.name = "TextAtTheCursor", .bytes = "ab", .startColumn = 5, .startRow = 3,
     .cells = {{5, 3, "ab"}}, .column = 7, .row = 3},
    {.name = "CodePageGlyphs", .bytes = "\xB0\xDB\xFF", .cells = {{1, 1, "\xB0\xDB\xFF"}},
     .column = 4},
    {.name = "NulIsIgnored", .bytes = "a\0b"s, .cells = {{1, 1, "ab"}}, .column = 3},
    {.name = "BellRings", .bytes = "\a", .bells = 1},
    {.name = "CarriageReturn", .bytes = "ab\r", .startColumn = 5, .startRow = 3,
     .cells = {{5, 3, "ab"}}, .column = 1, .row = 3},
    {.name = "LineFeedKeepsTheColumn", .bytes = "ab\n", .startColumn = 5, .startRow = 3,
     .cells = {{5, 3, "ab"}}, .column = 7, .row = 4},
    {.name = "LineFeedOnTheLastRowScrolls", .bytes = "ab\n", .startRow = 23,
     .cells = {{1, 22, "ab"}, {1, 23, Blanks(80)}}, .column = 3, .row = 23},
    {.name = "WrapAfterColumn80", .bytes = "abc", .startColumn = 79,
     .cells = {{79, 1, "ab"}, {1, 2, "c"}}, .column = 2, .row = 2},
    {.name = "LastCellScrollsAtOnce", .bytes = "a", .startColumn = 80, .startRow = 23,
     .cells = {{80, 22, "a"}, {1, 23, Blanks(80)}}, .column = 1, .row = 23},
    {.name = "TextGoesOnAfterTheScroll", .bytes = "ab", .startColumn = 80, .startRow = 23,
     .cells = {{80, 22, "a"}, {1, 23, "b" + Blanks(79)}}, .column = 2, .row = 23},
    {.name = "BackspaceErasesTheCharacterLeft", .bytes = "ab\b", .startColumn = 5,
     .startRow = 3, .cells = {{5, 3, "a "}}, .column = 6, .row = 3},
    {.name = "DeleteActsAsBackspace", .bytes = "ab\x7F", .cells = {{1, 1, "a "}}, .column = 2},
    {.name = "BackspaceInColumn1DoesNothing", .bytes = "\b\x7F", .startRow = 3, .row = 3},
    {.name = "TabFromColumn1", .bytes = "\t", .cells = {{1, 1, Blanks(8)}}, .column = 9},
    {.name = "TabFromColumn8", .bytes = "\t", .startColumn = 8, .cells = {{8, 1, " "}},
     .column = 9},
    {.name = "TabFromATabStop", .bytes = "\t", .startColumn = 9, .cells = {{9, 1, Blanks(8)}},
     .column = 17},
    {.name = "TabFromColumn73", .bytes = "\t", .startColumn = 73, .cells = {{73, 1, Blanks(8)}},
     .column = 1, .row = 2},
    {.name = "FormFeedClearsTheWindow", .bytes = "ab\x0C", .startColumn = 5, .startRow = 3,
     .cells = Cleared(0x07)},
    {.name = "FormFeedClearsInTheAttribute", .bytes = kCsi + "0;1;33;44m\x0C",
     .cells = Cleared(0x1E), .attr = 0x1E},

    // After a lone ESC.
    {.name = "EscapeThenALetterShowsBoth", .bytes = "\x1B" "A", .cells = {{1, 1, "\x1B" "A"}},
     .column = 3},
    {.name = "EscapeThenADigitShowsBoth", .bytes = "\x1B" "5", .cells = {{1, 1, "\x1B" "5"}},
     .column = 3},
    {.name = "SecondEscapeStartsTheSequence", .bytes = "\x1B\x1B[1m", .cells = {{1, 1, "\x1B"}},
     .column = 2, .attr = 0x0F},
    {.name = "EscapeThenTabShowsTheTabGlyph", .bytes = "\x1B\t", .cells = {{1, 1, "\x1B\t"}},
     .column = 3},
    {.name = "EscapeThenFormFeedShowsItsGlyph", .bytes = "\x1B\x0C",
     .cells = {{1, 1, "\x1B\x0C"}}, .column = 3},
    {.name = "EscapeThenDeleteShowsItsGlyph", .bytes = "\x1B\x7F",
     .cells = {{1, 1, "\x1B\x7F"}}, .column = 3},
    {.name = "EscapeThenNulShowsItsGlyph", .bytes = "\x1B\0"s, .cells = {{1, 1, "\x1B\0"s}},
     .column = 3},
    {.name = "EscapeThenBackspaceMovesWithoutErasing", .bytes = "\x1B\b", .startColumn = 5,
     .startRow = 3, .cells = {{5, 3, "\x1B"}}, .column = 5, .row = 3},
    {.name = "EscapeThenCarriageReturn", .bytes = "\x1B\r", .startColumn = 5, .startRow = 3,
     .cells = {{5, 3, "\x1B"}}, .column = 1, .row = 3},
    {.name = "EscapeThenLineFeed", .bytes = "\x1B\n", .startColumn = 5, .startRow = 3,
     .cells = {{5, 3, "\x1B"}}, .column = 6, .row = 4},
    {.name = "EscapeThenBell", .bytes = "\x1B\a", .cells = {{1, 1, "\x1B"}}, .column = 2,
     .bells = 1},
    {.name = "LoneEscapeWaits", .bytes = "\x1B", .startColumn = 5, .startRow = 3, .column = 5,
     .row = 3, .pending = 1},

    // After ESC [.
    {.name = "SaveAndRestore", .bytes = kCsi + "s" + kCsi + "1;1H" + kCsi + "u",
     .startColumn = 7, .startRow = 9, .column = 7, .row = 9},
    {.name = "RestoreBeforeAnySave", .bytes = kCsi + "u", .startColumn = 7, .startRow = 9},
    {.name = "ClearToTheEndOfTheLine", .bytes = kCsi + "K", .startColumn = 3, .startRow = 3,
     .cells = {{3, 3, Blanks(78)}}, .column = 3, .row = 3},
    {.name = "ClearToTheEndOfTheLineInTheAttribute", .bytes = kCsi + "44m" + kCsi + "K",
     .startColumn = 3, .startRow = 3, .cells = {{3, 3, Blanks(78), 0x17}}, .column = 3,
     .row = 3, .attr = 0x17},
    {.name = "Home", .bytes = kCsi + "H", .startColumn = 5, .startRow = 3},
    {.name = "HomeWithF", .bytes = kCsi + "F", .startColumn = 5, .startRow = 3},
    {.name = "UpOne", .bytes = kCsi + "A", .startColumn = 5, .startRow = 3, .column = 5,
     .row = 2},
    {.name = "DownOne", .bytes = kCsi + "B", .startColumn = 5, .startRow = 3, .column = 5,
     .row = 4},
    {.name = "RightOne", .bytes = kCsi + "C", .startColumn = 5, .startRow = 3, .column = 6,
     .row = 3},
    {.name = "LeftOne", .bytes = kCsi + "D", .startColumn = 5, .startRow = 3, .column = 4,
     .row = 3},
    {.name = "UpFromTheTopRowStays", .bytes = kCsi + "A", .startColumn = 5, .column = 5},
    {.name = "DownFromTheLastRowStays", .bytes = kCsi + "B", .startColumn = 5, .startRow = 23,
     .column = 5, .row = 23},
    {.name = "RightFromColumn80Stays", .bytes = kCsi + "C", .startColumn = 80, .startRow = 3,
     .column = 80, .row = 3},
    {.name = "LeftFromColumn1Stays", .bytes = kCsi + "D", .startRow = 3, .row = 3},
    {.name = "SemicolonDropsTheSequence", .bytes = kCsi + ";5H", .cells = {{1, 1, "5H"}},
     .column = 3},
    {.name = "JWithoutANumberIsLost", .bytes = kCsi + "Jx", .startColumn = 5, .startRow = 3,
     .cells = {{5, 3, "x"}}, .column = 6, .row = 3},
    {.name = "MWithoutANumberIsLost", .bytes = kCsi + "44m" + kCsi + "mx",
     .cells = {{1, 1, "x", 0x17}}, .column = 2, .attr = 0x17},
    {.name = "LowercaseFIsLost", .bytes = kCsi + "fx", .startColumn = 5, .startRow = 3,
     .cells = {{5, 3, "x"}}, .column = 6, .row = 3},
    {.name = "EscapeAfterTheBracketIsLost", .bytes = kCsi + "\x1B[1m",
     .cells = {{1, 1, "[1m"}}, .column = 4},
    {.name = "CarriageReturnAfterTheBracketIsLost", .bytes = kCsi + "\r", .startColumn = 5,
     .startRow = 3, .column = 5, .row = 3},
    {.name = "LineFeedAfterTheBracketIsLost", .bytes = kCsi + "\n", .startColumn = 5,
     .startRow = 3, .column = 5, .row = 3},
    {.name = "BellAfterTheBracketIsLost", .bytes = kCsi + "\ax", .startColumn = 5,
     .startRow = 3, .cells = {{5, 3, "x"}}, .column = 6, .row = 3},
    {.name = "BracketWaits", .bytes = kCsi, .startColumn = 5, .startRow = 3, .column = 5,
     .row = 3, .pending = 2},

    // With parameters: cursor moves.
    {.name = "RowAndColumn", .bytes = kCsi + "10;5H", .startColumn = 3, .startRow = 3,
     .column = 5, .row = 10},
    {.name = "RowAndColumnWithF", .bytes = kCsi + "12;9F", .column = 9, .row = 12},
    {.name = "RowOnly", .bytes = kCsi + "10H", .startColumn = 3, .startRow = 3, .row = 10},
    {.name = "RowAndEmptyColumnDoesNothing", .bytes = kCsi + "10;H", .startColumn = 3,
     .startRow = 3, .column = 3, .row = 3},
    {.name = "RowAndTwoSemicolonsDoesNothing", .bytes = kCsi + "10;;4H", .startColumn = 3,
     .startRow = 3, .column = 3, .row = 3},
    {.name = "ThirdFieldIsIgnored", .bytes = kCsi + "3;4;5H", .column = 4, .row = 3},
    {.name = "ZeroZeroIsOutside", .bytes = kCsi + "0;0H", .startColumn = 3, .startRow = 3,
     .column = 3, .row = 3},
    {.name = "ColumnZeroIsOutside", .bytes = kCsi + "7;0H", .startColumn = 3, .startRow = 3,
     .column = 3, .row = 3},
    {.name = "RowBelowTheWindowIsOutside", .bytes = kCsi + "24;1H", .startColumn = 3,
     .startRow = 3, .column = 3, .row = 3},
    {.name = "RowIsTakenModulo256", .bytes = kCsi + "257;2H", .startColumn = 3, .startRow = 3,
     .column = 2, .row = 1},
    {.name = "NumbersWrapAt16Bits", .bytes = kCsi + "65537;65538H", .startColumn = 3,
     .startRow = 3, .column = 2, .row = 1},
    {.name = "RowThatWrapsToZeroIsOutside", .bytes = kCsi + "65536;2H", .startColumn = 3,
     .startRow = 3, .column = 3, .row = 3},
    {.name = "UpPastTheTopDoesNotClamp", .bytes = kCsi + "5A", .startColumn = 3, .startRow = 3,
     .column = 3, .row = 3},
    {.name = "DownThree", .bytes = kCsi + "3B", .startColumn = 3, .startRow = 3, .column = 3,
     .row = 6},
    {.name = "RightTwo", .bytes = kCsi + "2C", .startColumn = 3, .startRow = 3, .column = 5,
     .row = 3},
    {.name = "LeftTwo", .bytes = kCsi + "2D", .startColumn = 3, .startRow = 3, .row = 3},
    {.name = "ZeroMovesNothing", .bytes = kCsi + "0A" + kCsi + "0C", .startColumn = 5,
     .startRow = 5, .column = 5, .row = 5},
    {.name = "RightBy257IsRightByOne", .bytes = kCsi + "257C", .startColumn = 5, .startRow = 3,
     .column = 6, .row = 3},
    {.name = "LeftPastTheEdgeWrapsModulo256", .bytes = kCsi + "251D", .startColumn = 5,
     .column = 10},
    {.name = "UpBy65535IsDownByOne", .bytes = kCsi + "65535A", .startColumn = 5, .startRow = 5,
     .column = 5, .row = 6},

    // With parameters: clears, and what is dropped.
    {.name = "TwoJClearsTheWindow", .bytes = "ab" + kCsi + "2J", .startColumn = 5, .startRow = 3,
     .cells = Cleared(0x07)},
    {.name = "TwoJClearsInTheBackground", .bytes = kCsi + "0;1;33;44m" + kCsi + "2J",
     .cells = Cleared(0x1E), .attr = 0x1E},
    {.name = "TwoJWrappedAt16BitsClears", .bytes = kCsi + "131074J", .startColumn = 5,
     .startRow = 3, .cells = Cleared(0x07)},
    {.name = "OtherJDoNothing", .bytes = kCsi + "0J" + kCsi + "1J" + kCsi + "3J",
     .startColumn = 5, .startRow = 3, .column = 5, .row = 3},
    {.name = "ZeroKDoesNothing", .bytes = kCsi + "0K", .startColumn = 3, .startRow = 3,
     .column = 3, .row = 3},
    {.name = "NumberedSaveIsDropped", .bytes = kCsi + "5s" + kCsi + "1;1H" + kCsi + "u",
     .startColumn = 7, .startRow = 9},
    {.name = "NumberedRestoreIsDropped", .bytes = kCsi + "s" + kCsi + "1;1H" + kCsi + "9u",
     .startColumn = 7, .startRow = 9},
    {.name = "LowercaseFWithNumbersIsDropped", .bytes = kCsi + "5;5f", .startColumn = 3,
     .startRow = 3, .column = 3, .row = 3},
    {.name = "ReportRequestIsDropped", .bytes = kCsi + "6n", .startColumn = 3, .startRow = 3,
     .column = 3, .row = 3},
    {.name = "EscapeEndsTheParametersAndIsLost", .bytes = kCsi + "5" + kCsi + "31m",
     .cells = {{1, 1, "[31m"}}, .column = 5},
    {.name = "CarriageReturnEndsTheParameters", .bytes = kCsi + "3\r", .startColumn = 5,
     .startRow = 5, .column = 5, .row = 5},
    {.name = "LineFeedEndsTheParameters", .bytes = kCsi + "3\n", .startColumn = 5,
     .startRow = 5, .column = 5, .row = 5},
    {.name = "ParametersWait", .bytes = kCsi + "12;", .startColumn = 5, .startRow = 3,
     .column = 5, .row = 3, .pending = 5},

    // Colours.
    {.name = "YellowOnBlue", .bytes = kCsi + "0;1;33;44m", .attr = 0x1E},
    {.name = "BlinkingBrightRed", .bytes = kCsi + "0;5;1;31;40m", .attr = 0x8C},
    {.name = "TextTakesTheAttribute", .bytes = kCsi + "0;1;33;44mhi",
     .cells = {{1, 1, "hi", 0x1E}}, .column = 3, .attr = 0x1E},
    {.name = "BrightAfterBlue", .bytes = kCsi + "0;34m" + kCsi + "1m", .attr = 0x09},
    {.name = "BrightStaysOn", .bytes = kCsi + "0;34m" + kCsi + "1m" + kCsi + "37m",
     .attr = 0x0F},
    {.name = "ForegroundMagenta", .bytes = kCsi + "35m", .attr = 0x05},
    {.name = "ForegroundKeepsTheBackground", .bytes = kCsi + "44;32m", .attr = 0x12},
    {.name = "BackgroundCyan", .bytes = kCsi + "46m", .attr = 0x37},
    {.name = "BackgroundKeepsBlinkAndBright", .bytes = kCsi + "5;1;46m", .attr = 0xBF},
    {.name = "BlackOnBlack", .bytes = kCsi + "30;40m", .attr = 0x00},
    {.name = "BlackBackgroundKeepsBlink", .bytes = kCsi + "5;47m" + kCsi + "40m",
     .attr = 0x87},
    {.name = "ReverseDoesNothing", .bytes = kCsi + "7m"},
    {.name = "OtherCodesDoNothing", .bytes = kCsi + "44m" + kCsi + "2;38;39;48;49m",
     .attr = 0x17},
    {.name = "ZeroResets", .bytes = kCsi + "5;1;35;46m" + kCsi + "0m"},
    {.name = "EmptyMiddleFieldResets", .bytes = kCsi + "1;;5m", .attr = 0x87},
    {.name = "EmptyLastFieldResets", .bytes = kCsi + "1;m"},
    {.name = "EmptyFieldsAfterBlinkReset", .bytes = kCsi + "5;;m"},
    {.name = "EmptyFieldsBetweenColours", .bytes = kCsi + "0;;;;;44;;;33m", .attr = 0x06},
    {.name = "CodeWrapsAt16Bits", .bytes = kCsi + "65566m", .attr = 0x00},

    // The cut at 255 bytes of a sequence, ESC and "[" included.
    {.name = "LastParameterByteKept", .bytes = kCsi + "44m" + kCsi + "0" + std::string(251, ';') + "5m",
     .attr = 0x87},
    {.name = "ParameterByteBeyondTheCutLost",
     .bytes = kCsi + "44m" + kCsi + "0" + std::string(252, ';') + "5m"},
    {.name = "DigitBeforeTheCutCounts", .bytes = kCsi + std::string(252, '0') + "5m",
     .attr = 0x87},
    {.name = "DigitBeyondTheCutLost", .bytes = kCsi + "44m" + kCsi + std::string(253, '0') + "5m"},
    {.name = "ColumnBeforeTheCut", .bytes = kCsi + std::string(250, '0') + "5;7H", .column = 7,
     .row = 5},
    {.name = "ColumnBeyondTheCutLost", .bytes = kCsi + std::string(251, '0') + "5;7H",
     .startColumn = 3, .startRow = 3, .column = 3, .row = 3},
    {.name = "OverlongParametersWaitAtTheCut", .bytes = kCsi + std::string(400, '1'),
     .startColumn = 3, .startRow = 3, .column = 3, .row = 3, .pending = 255},

    // A window narrower and lower than the screen: positions are the window's.
    {.name = "NarrowWindowWraps", .bytes = "abc", .startColumn = 20,
     .cells = {{29, 5, "ab"}, {10, 6, "c"}}, .column = 2, .row = 2, .window = kNarrow},
    {.name = "NarrowWindowScrolls", .bytes = "x\n", .startRow = 8,
     .cells = {{10, 11, "x"}, {10, 12, Blanks(21)}}, .column = 2, .row = 8, .window = kNarrow},
    {.name = "NarrowWindowClears", .bytes = kCsi + "2J", .startColumn = 5, .startRow = 3,
     .cells = Cleared(0x07, kNarrow), .window = kNarrow},
    {.name = "NarrowWindowClearsToItsRightEdge", .bytes = kCsi + "K", .startColumn = 5,
     .startRow = 2, .cells = {{14, 6, Blanks(17)}}, .column = 5, .row = 2, .window = kNarrow},
    {.name = "NarrowWindowMovesStayInside", .bytes = kCsi + "9;1H" + kCsi + "1;22H" + kCsi + "2;3H",
     .column = 3, .row = 2, .window = kNarrow},
    {.name = "NarrowWindowTabWraps", .bytes = "\t", .startColumn = 17,
     .cells = {{26, 5, Blanks(5)}}, .column = 1, .row = 2, .window = kNarrow},
    {.name = "NarrowWindowHome", .bytes = kCsi + "H" + "x", .startColumn = 5, .startRow = 3,
     .cells = {{10, 5, "x"}}, .column = 2, .window = kNarrow},
    {.name = "ClearThenText", .bytes = kCsi + "2J" + "x", .cells = And(Cleared(0x07), {{1, 1, "x"}}),
     .column = 2},
};
// clang-format on

enum class Feeding { kWhole, kByteAtATime };

// Gives the second half of the parameter in words when a test fails, where the enumerator would
// otherwise print as a bare value.
void PrintTo(Feeding feeding, std::ostream* os) {
  *os << (feeding == Feeding::kWhole ? "given whole" : "a byte at a time");
}

// The parameter is a pair of case and feeding. The constructor prepares the screen from the case,
// Feed picks the way in by the feeding, and the test compares the result with what ExpectedScreen
// builds from the same case.
class AnsiSequences : public DoorTest,
                      public ::testing::WithParamInterface<std::tuple<SequenceCase, Feeding>> {
 protected:
  AnsiSequences() {
    uint8_t* memory = machine.screen.memory();
    // Writes the memory directly rather than through the emulator, so the fill depends on none of
    // the code under test and reaches the status rows outside the window.
    for (int cell = 0; cell < pc::TextScreen::kBytes; cell += 2) {
      memory[cell] = kMarker;
      memory[cell + 1] = kMarkerAttr;
    }
    // The window goes first because the start position counts from its corner: for
    // NarrowWindowWraps, GotoXY(20, 1) has to mean screen column 29 of row 5.
    const Window& w = Case().window;
    machine.screen.Window(w.left, w.top, w.right, w.bottom);
    machine.screen.GotoXY(Case().startColumn, Case().startRow);
  }

  // Refers to the parameter GoogleTest holds, so nothing is copied and the reference stays valid
  // throughout the test.
  const SequenceCase& Case() const { return std::get<0>(GetParam()); }

  // Both ways must leave the same result. Given whole, the emulator can take a run of glyphs in
  // one step; byte by byte, it must carry an unfinished sequence from call to call.
  void Feed(const std::string& bytes) {
    if (std::get<1>(GetParam()) == Feeding::kWhole) {
      AnsiPutText(bytes);
      return;
    }
    // The cast keeps bytes from 0x80 up as code page glyphs, since char may be signed and 0xB0
    // would then be a negative number.
    for (const char byte : bytes)
      AnsiPutChar(static_cast<uint8_t>(byte));
  }

  // The marker everywhere, with the case's cells laid over it in their order.
  static std::array<uint8_t, pc::TextScreen::kBytes> ExpectedScreen(const SequenceCase& c) {
    std::array<uint8_t, pc::TextScreen::kBytes> screen{};
    for (int cell = 0; cell < pc::TextScreen::kBytes; cell += 2) {
      screen[cell] = kMarker;
      screen[cell + 1] = kMarkerAttr;
    }
    // Later cells win where two overlap, which And relies on.
    for (const Cells& cells : c.cells)
      for (std::size_t i = 0; i < cells.glyphs.size(); ++i) {
        // Turns positions counted from 1 into a byte offset. For column 14 of row 6 that is 5 *
        // 160 + 13 * 2 = 826, and the next glyph goes to 828. Nothing checks the range here, so a
        // case's cells must fit on the screen.
        const int at = (cells.row - 1) * kRowBytes + (cells.column - 1 + static_cast<int>(i)) * 2;
        screen[at] = static_cast<uint8_t>(cells.glyphs[i]);
        screen[at + 1] = cells.attr;
      }
    return screen;
  }

  // The cells that differ, at most a few, as "column,row: glyph/attr, not glyph/attr".
  std::string Differences(const std::array<uint8_t, pc::TextScreen::kBytes>& expected) const {
    // An empty string means the screens are equal, which is what the test asks for. Comparing text
    // instead of arrays makes a failure name the cells.
    std::ostringstream differences;
    int listed = 0;
    // Stops after eight cells, because one wrong scroll or clear can change hundreds of them.
    for (int at = 0; at < pc::TextScreen::kBytes && listed < 8; at += 2) {
      const uint8_t* got = machine.screen.memory() + at;
      if (got[0] == expected[at] && got[1] == expected[at + 1]) continue;
      ++listed;
      // Reverses the offset of ExpectedScreen: 826 % 160 is 26, giving column 14, and 826 / 160 is
      // 5, giving row 6. The int{} casts matter, as a uint8_t would be printed as a character, and
      // std::dec returns the stream to decimal for the next cell's position.
      differences << (at % kRowBytes) / 2 + 1 << "," << at / kRowBytes + 1 << ": 0x" << std::hex
                  << int{got[0]} << "/0x" << int{got[1]} << ", not 0x" << int{expected[at]} << "/0x"
                  << int{expected[at + 1]} << std::dec << "\n";
    }
    return differences.str();
  }
};

// Checks with EXPECT, not ASSERT, so one run shows everything a sequence got wrong. A dropped
// sequence, for instance, can upset the cursor and the pending length together.
TEST_P(AnsiSequences, LeaveTheCellsTheCursorAndTheAttribute) {
  const SequenceCase& c = Case();
  Feed(c.bytes);
  EXPECT_EQ(Differences(ExpectedScreen(c)), "");
  // WhereX and WhereY count within the window, as the case's column and row do. Comparing them as
  // a pair puts both in one failure message.
  EXPECT_EQ(std::make_pair(machine.screen.WhereX(), machine.screen.WhereY()),
            std::make_pair(c.column, c.row));
  // Widened to int so that a failure prints numbers and not characters.
  EXPECT_EQ(int{machine.screen.localAttr}, int{c.attr});
  EXPECT_EQ(machine.screen.bells(), c.bells);
  EXPECT_EQ(ansi.length, c.pending);
}

// GoogleTest wants names that are unique and made of letters, digits and underscores, so the case
// names in the table must be so too. The suffix only tells the two feedings of one case apart.
std::string SequenceCaseName(
    const ::testing::TestParamInfo<std::tuple<SequenceCase, Feeding>>& info) {
  return std::string(std::get<0>(info.param).name) +
         (std::get<1>(info.param) == Feeding::kWhole ? "Whole" : "ByteAtATime");
}

// Combine pairs each case with both feedings, so a new row in the table gives two tests, such as
// BellRingsWhole and BellRingsByteAtATime.
INSTANTIATE_TEST_SUITE_P(Sequences, AnsiSequences,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Feeding::kWhole,
                                                              Feeding::kByteAtATime)),
                         SequenceCaseName);

// What a stream leaves: the screen, the cursor, the attribute, the bells and the emulator.
struct Outcome {
  std::array<uint8_t, pc::TextScreen::kBytes> cells;
  // The saved position is compared too, so a save that was missed or misplaced counts even when
  // the stream never restores it.
  int column, row, attr, bells, pending, savedRow, savedCol;

  // Compares every member. A new one must also be filled in by Now(), or it stays zero on both
  // sides and compares equal without testing anything.
  bool operator==(const Outcome&) const = default;
};

// A stream in which sequences, their parameters and their final bytes are frequent, and
// parameter runs now and then reach the cut.
std::string RandomStream(unsigned seed, std::size_t length) {
  // A byte's share here is its likelihood. ESC, "[" and ";" stand four times each and the other
  // bytes once, so sequences start often yet also break off, meet control codes or end in an
  // unknown letter.
  static const std::string kBytes =
      "\x1B\x1B\x1B\x1B[[[[0123456789;;;;HFABCDJmsuKfn\r\n\x08\x7F\t\x0C\x07 az\xB0\xCD";
  // The standard fixes what this generator yields for a seed, so a seed named in a failure brings
  // back the same stream.
  std::mt19937 random(seed);
  std::string stream;
  // The stream may come out longer than asked, since a long parameter run is added whole once
  // begun.
  while (stream.size() < length) {
    if (random() % 64 == 0) {
      stream += kCsi + std::to_string(random() % 10);
      // Adds 250 to 259 bytes to the three already there (ESC, "[" and a digit), so the sequence
      // is 253 to 262 bytes long and falls on either side of the cut at 255. The byte appended
      // after the loop may then end it or extend it.
      for (std::size_t i = 250 + random() % 10; i > 0; --i)
        stream += random() % 4 == 0 ? ';' : static_cast<char>('0' + random() % 10);
    }
    stream += kBytes[random() % kBytes.size()];
  }
  return stream;
}

std::string Glyphs(std::size_t count) {
  // Holds only bytes that show as glyphs, so outside a sequence each one fills a cell. The cycle
  // is 19 long, which does not divide 80: each full row starts four glyphs further on than the one
  // above, and a row put in the wrong place shows.
  static const std::string kCycle = "abcdefghijklm \xB0\xDB\xFF!~";
  std::string text;
  for (std::size_t i = 0; i < count; ++i)
    text += kCycle[i % kCycle.size()];
  return text;
}

// Runs that end on the right edge, wrap past it, scroll past the bottom line, fill the window
// more than once, and are cut by DEL, a lone ESC and control codes.
std::string TextAtTheEdges(int width, int height) {
  // Column 0 would be outside the window and the move would be dropped, so narrow windows use
  // column 1. With a width of 3, width - 4 is -1 and becomes 1.
  const auto at = [](int row, int column) {
    return kCsi + std::to_string(row) + ";" + std::to_string(std::max(column, 1)) + "H";
  };
  // With a width of 80, the first five glyphs fill columns 76 to 80 and the "x" must land in
  // column 1 of the next row. The same on the bottom row makes the corner cell scroll before the
  // "y". From column 78 there, 167 glyphs are 3, two full rows and 4 more, hence three scrolls.
  // The form feed near the end clears all this, so up to there only the cursor, attribute, bells
  // and parser state carry over into the outcome.
  return at(1, width - 4) + Glyphs(5) + "x" + at(height, width - 4) + Glyphs(5) + "y" +
         at(height, width - 2) + Glyphs(2 * width + 7) + at(1, 1) + Glyphs(2 * width * height + 3) +
         "\x7F" + Glyphs(4) + "\x1B" + Glyphs(3) + "\r\n\t" + Glyphs(width) + "\b\x07" +
         Glyphs(width + 1) + "\x0C" + Glyphs(1);
}

// Random bytes between long runs of glyphs.
std::string TextHeavyStream(unsigned seed) {
  std::mt19937 random(seed);
  std::string stream;
  // The random part often stops inside a sequence, so the glyphs after it may be taken as its
  // final byte, and the plain run then begins a byte later.
  for (int part = 0; part < 200; ++part)
    stream += RandomStream(random(), 40) + Glyphs(random() % 200);
  return stream;
}

// The output path gives texts whole, and the emulator takes plain glyphs and parameters a run at
// a time: in every shape of window, texts cut into pieces anywhere leave what the same bytes
// leave one by one.
class AnsiTextRuns : public DoorTest, public ::testing::WithParamInterface<TextWindow> {
 protected:
  // Both runs of a comparison use the same machine and parser, so each must start afresh. A
  // pending sequence or saved position left by the first would otherwise change the second. The
  // window is set after the reset so that it holds for the stream.
  void Start() {
    machine.screen.Reset();
    ansi = AnsiParser{};
    const TextWindow& w = GetParam();
    machine.screen.Window(w.left, w.top, w.right, w.bottom);
  }

  // Copies the cells rather than pointing at them, because the next run overwrites the same screen
  // memory and the comparison would then be of one screen with itself.
  Outcome Now() const {
    const pc::TextScreen& screen = machine.screen;
    Outcome outcome{};
    std::copy(screen.memory(), screen.memory() + pc::TextScreen::kBytes, outcome.cells.begin());
    outcome.column = screen.WhereX();
    outcome.row = screen.WhereY();
    outcome.attr = screen.localAttr;
    outcome.bells = screen.bells();
    outcome.pending = ansi.length;
    outcome.savedRow = ansi.savedRow;
    outcome.savedCol = ansi.savedCol;
    return outcome;
  }

  // The yardstick for InPieces: it goes through AnsiPutChar alone, so no run of glyphs or
  // parameters is ever handed over together.
  Outcome ByteAtATime(const std::string& bytes) {
    Start();
    for (const char byte : bytes)
      AnsiPutChar(static_cast<uint8_t>(byte));
    return Now();
  }

  // Pieces of 1 to maxPiece bytes.
  Outcome InPieces(const std::string& bytes, std::size_t maxPiece) {
    Start();
    // Seeded by the piece size, so a failing cut repeats on the next run. maxPiece must be at
    // least 1, being the divisor below.
    std::mt19937 random(static_cast<unsigned>(maxPiece));
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t piece = 1 + random() % maxPiece;
      // substr shortens the last piece to what is left, and the loop ends even when the position
      // has gone past the end.
      AnsiPutText(std::string_view(bytes).substr(at, piece));
      at += piece;
    }
    return Now();
  }

  // The two runs may happen in either order, as each begins with Start(). EXPECT_TRUE keeps the
  // thousands of screen bytes of an Outcome out of the failure message.
  void ExpectPiecesActAsBytes(const std::string& bytes, std::size_t maxPiece) {
    EXPECT_TRUE(InPieces(bytes, maxPiece) == ByteAtATime(bytes)) << "pieces of up to " << maxPiece;
  }
};

TEST_P(AnsiTextRuns, InPiecesActAsAByteAtATime) {
  const std::string edges = TextAtTheEdges(GetParam().Width(), GetParam().Height());
  // Pieces may be as long as the whole text here, which gives long runs across edges and scrolls.
  // The pieces of up to 7 below cut inside sequences and just before an edge.
  ExpectPiecesActAsBytes(edges, edges.size());
  ExpectPiecesActAsBytes(edges, 7);
  // The glyph-heavy streams get large pieces, to test long runs, and the sequence-heavy ones small
  // pieces, to cut parameters in many places. At 20000 bytes the latter hold about sixty parameter
  // runs near the cut.
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    ExpectPiecesActAsBytes(TextHeavyStream(seed), 300);
    ExpectPiecesActAsBytes(RandomStream(seed, 20000), 50);
  }
}

// Runs every stream above once in each window that TextWindows() gives.
INSTANTIATE_TEST_SUITE_P(Windows, AnsiTextRuns, TextWindows(), TextWindowName);

}  // namespace
