/*
 * Checks what the emulator does with the bytes of a caller's stream: cursor moves, colours,
 * clearing, control codes and malformed sequences. Bytes go through LocalWrite into the fixture's
 * modelled screen, and the tests then read back its cells, cursor and localAttr. The parser's
 * state in ansi outlives a single Feed, which lets a sequence be split over several; a length of 0
 * shows that none is left open. Positions in the checks are column first, while the sequences
 * themselves give the row first.
 */
#include "terminal/ansi_emulator.h"

#include <gtest/gtest.h>

#include "support/door_test.h"

using namespace std::string_literals;
#include "terminal/output.h"

namespace {

class AnsiEmulatorTest : public DoorTest {
 protected:
  // Rows 24 and 25 stay outside the window, as the door's status rows, so row 23 is the lowest the
  // emulator may reach.
  AnsiEmulatorTest() { machine.screen.Window(1, 1, 80, 23); }
  pc::TextScreen& screen() { return machine.screen; }
  void Feed(const std::string& bytes) { LocalWrite(bytes); }
  void At(int column, int row) { screen().GotoXY(column, row); }
  std::pair<int, int> Cursor() { return {screen().WhereX(), screen().WhereY()}; }
};

struct MoveCase {
  const char* name;
  int startColumn, startRow;
  std::string bytes;
  int column, row;
};
void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << c.name;
}

class AnsiMoveTest : public AnsiEmulatorTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(AnsiMoveTest, MovesTheCursor) {
  const MoveCase& c = GetParam();
  At(c.startColumn, c.startRow);
  Feed(c.bytes);
  EXPECT_EQ(Cursor(), std::make_pair(c.column, c.row));
  // A move that is refused must still end its sequence, or the next text would be read as
  // parameters.
  EXPECT_EQ(ansi.length, 0);
}

// A move whose target lies outside the window is dropped whole, not clamped: up 5 from row 3 or
// right 5 from column 79 leaves the cursor alone. Numbers are cut to 8 bits before that check, so
// row 257 becomes row 1. A restore without an earlier save goes to 1,1, which is also how the last
// case shows that its numbered save was ignored.
INSTANTIATE_TEST_SUITE_P(
    Sequences, AnsiMoveTest,
    ::testing::Values(
        MoveCase{"RowAndColumn", 3, 3, "\x1B[10;5H", 5, 10},
        MoveCase{"RowOnly", 3, 3, "\x1B[10H", 1, 10},
        MoveCase{"RowAndEmptyColumn", 3, 3, "\x1B[10;H", 3, 3},
        MoveCase{"Home", 3, 3, "\x1B[H", 1, 1}, MoveCase{"HomeWithF", 3, 3, "\x1B[F", 1, 1},
        MoveCase{"ZeroZeroIsOutside", 3, 3, "\x1B[0;0H", 3, 3},
        MoveCase{"BelowTheWindow", 3, 3, "\x1B[24;1H", 3, 3},
        MoveCase{"UpPastTheTopDoesNotClamp", 3, 3, "\x1B[5A", 3, 3},
        MoveCase{"UpOne", 3, 3, "\x1B[A", 3, 2}, MoveCase{"DownThree", 3, 3, "\x1B[3B", 3, 6},
        MoveCase{"RightTwo", 3, 3, "\x1B[2C", 5, 3}, MoveCase{"LeftOne", 3, 3, "\x1B[D", 2, 3},
        MoveCase{"RightPastTheEdge", 79, 3, "\x1B[5C", 79, 3},
        MoveCase{"WrapsModulo256", 3, 3, "\x1B[257;2H", 2, 1},
        MoveCase{"SaveAndRestore", 7, 9, "\x1B[s\x1B[1;1H\x1B[u", 7, 9},
        MoveCase{"RestoreBeforeSave", 7, 9, "\x1B[u", 1, 1},
        MoveCase{"SaveWithNumberIsDropped", 7, 9, "\x1B[5s\x1B[1;1H\x1B[u", 1, 1}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

struct SgrCase {
  const char* name;
  std::string bytes;
  uint8_t attr;
};
void PrintTo(const SgrCase& c, std::ostream* os) {
  *os << c.name;
}

class AnsiSgrTest : public AnsiEmulatorTest, public ::testing::WithParamInterface<SgrCase> {};

TEST_P(AnsiSgrTest, SetsTheAttribute) {
  screen().localAttr = 7;
  Feed(GetParam().bytes);
  EXPECT_EQ(screen().localAttr, GetParam().attr);
}

// The attribute holds the foreground in bits 0-2, bright in 0x08, the background in bits 4-6 and
// blink in 0x80. In "1;;5" the 1 gives 0x0F, the empty field counts as 0 and resets to 0x07, and
// the 5 adds blink for 0x87. With no field at all nothing is reset.
INSTANTIATE_TEST_SUITE_P(
    Codes, AnsiSgrTest,
    ::testing::Values(SgrCase{"YellowOnBlue", "\x1B[0;1;33;44m", 0x1E},
                      SgrCase{"BlinkingBrightRed", "\x1B[0;5;1;31;40m", 0x8C},
                      SgrCase{"EmptyIsDropped", "\x1B[m", 0x07},
                      SgrCase{"BrightAfterBlue", "\x1B[0;34m\x1B[1m", 0x09},
                      SgrCase{"BrightStaysOn", "\x1B[0;34m\x1B[1m\x1B[37m", 0x0F},
                      SgrCase{"ReverseDoesNothing", "\x1B[7m", 0x07},
                      SgrCase{"EmptyFieldResets", "\x1B[1;;5m", 0x87},
                      SgrCase{"BackgroundKeepsBlink", "\x1B[5;46m", 0xB7},
                      SgrCase{"BlackBackground", "\x1B[5;1;33;44m\x1B[40m", 0x8E}),
    [](const ::testing::TestParamInfo<SgrCase>& info) { return info.param.name; });

TEST_F(AnsiEmulatorTest, EveryBuiltColourComesBackAsItsAttribute) {
  // The attribute is not reset between rounds, so each sequence must also undo whatever the
  // previous colour left behind.
  for (int attr = 0; attr < 256; ++attr) {
    Feed(AnsiColorSequence(static_cast<uint8_t>(attr)));
    ASSERT_EQ(screen().localAttr, attr);
  }
}

TEST_F(AnsiEmulatorTest, ClearWindowKeepsStatusRows) {
  machine.screen.Window(1, 24, 80, 25);
  machine.screen.Write("status");
  machine.screen.Window(1, 1, 80, 23);
  // The clear fills with the colour just set, hence 0x1E in the window's last row, and stops short
  // of the status text in row 24.
  Feed("text\x1B[0;1;33;44m\x1B[2J");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(machine.screen.AttrAt(40, 23), 0x1E);
  EXPECT_EQ(Row(24), "status");
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
}

TEST_F(AnsiEmulatorTest, OnlyTwoJClears) {
  for (std::string bytes : {"\x1B[J", "\x1B[0J", "\x1B[1J"}) {
    At(1, 1);
    Feed("keep");
    Feed(bytes);
    EXPECT_EQ(Row(1), "keep") << bytes.substr(1);
  }
}

TEST_F(AnsiEmulatorTest, ClearToEndOfLine) {
  Feed("abcdef");
  At(3, 1);
  // K acts without a number but not with an explicit 0, so the first feed leaves the row whole and
  // the second erases from column 3 on.
  Feed("\x1B[0K");
  EXPECT_EQ(Row(1), "abcdef");
  Feed("\x1B[K");
  EXPECT_EQ(Row(1), "ab");
  EXPECT_EQ(Cursor(), std::make_pair(3, 1));
}

TEST_F(AnsiEmulatorTest, SemicolonRightAfterBracketDropsTheSequence) {
  // The semicolon is swallowed with the ESC and the bracket; what follows is shown as text.
  Feed("\x1B[;5H");
  EXPECT_EQ(Row(1), "5H");
}

TEST_F(AnsiEmulatorTest, EscapeInsideParametersIsLostAndTheRestIsText) {
  // The second ESC ends the open sequence and is itself lost, so its "[31m" has nothing to
  // introduce it and the colour stays 7.
  Feed("\x1B[5\x1B[31m");
  EXPECT_EQ(Row(1), "[31m");
  EXPECT_EQ(screen().localAttr, 7);
}

TEST_F(AnsiEmulatorTest, LoneEscapeShowsItsGlyph) {
  // The literal is split because a hex escape takes all hex digits that follow, and A is one.
  Feed(
      "\x1B"
      "A");
  EXPECT_EQ(Row(1),
            "\x1B"
            "A");
  At(1, 2);
  // The first ESC is drawn once the second arrives, and that second one still opens a sequence,
  // here setting bright.
  Feed("\x1B\x1B[1m");
  EXPECT_EQ(Row(2), "\x1B");
  EXPECT_EQ(screen().localAttr, 0x0F);
}

TEST_F(AnsiEmulatorTest, ByteAfterLoneEscapeGetsNoSpecialTreatment) {
  Feed("ab\x1B\t\x1B\x0C");
  EXPECT_EQ(Row(1), "ab\x1B\t\x1B\x0C");
  // Six glyphs are already in the row, so the ESC lands in column 7; the backspace steps back onto
  // it and leaves it there, where a plain one would erase.
  Feed("\x1B\b");
  EXPECT_EQ(screen().CharAt(7, 1), 0x1B);
  EXPECT_EQ(Cursor(), std::make_pair(7, 1)) << "BS moves without erasing";
}

TEST_F(AnsiEmulatorTest, CrOrLfEndsASequenceWithoutActing) {
  At(5, 5);
  // Inside a sequence CR and LF are used up by ending it. After a lone ESC the CR does act: the
  // glyph is drawn at 5,5 and the cursor returns to column 1.
  Feed("\x1B[\r\x1B[3\n");
  EXPECT_EQ(Cursor(), std::make_pair(5, 5));
  Feed("\x1B\r");
  EXPECT_EQ(Cursor(), std::make_pair(1, 5));
  EXPECT_EQ(screen().CharAt(5, 5), 0x1B);
}

TEST_F(AnsiEmulatorTest, BackspaceAndDeleteErase) {
  Feed("\b");
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
  Feed("abc\b");
  EXPECT_EQ(Row(1), "ab");
  Feed("\x7F");
  EXPECT_EQ(Row(1), "a");
  EXPECT_EQ(Cursor(), std::make_pair(2, 1));
}

TEST_F(AnsiEmulatorTest, TabStops) {
  struct Case {
    int from, toColumn, toRow;
  };
  // Stops are 8 columns apart, at 1, 9, 17 and so on; after 73 the next would be 81, past the
  // edge, so the cursor wraps to the next row.
  for (Case c : {Case{1, 9, 1}, Case{8, 9, 1}, Case{9, 17, 1}, Case{73, 1, 2}}) {
    At(c.from, 1);
    Feed("\t");
    EXPECT_EQ(Cursor(), std::make_pair(c.toColumn, c.toRow)) << c.from;
  }
}

TEST_F(AnsiEmulatorTest, NulIsIgnoredAndFormFeedClears) {
  // The s suffix keeps the NUL in the string; a plain literal would end at it.
  Feed("a\0b"s);
  EXPECT_EQ(Row(1), "ab");
  Feed("\x0C");
  EXPECT_EQ(Row(1), "");
}

TEST_F(AnsiEmulatorTest, SequenceSplitAcrossTexts) {
  Feed("\x1B[1");
  Feed("4;2");
  Feed("H");
  EXPECT_EQ(Cursor(), std::make_pair(2, 14));
}

TEST_F(AnsiEmulatorTest, OverlongParametersAreCut) {
  Feed("\x1B[" + std::string(400, '1'));
  // Parameters beyond the limit are discarded but the sequence stays open until its final byte.
  EXPECT_EQ(ansi.length, 255);
  Feed("m");
  EXPECT_EQ(ansi.length, 0);
}

TEST(ParseLeadingNumberTest, TakesDigitsAndWraps) {
  // Starting from 99 shows that a text without leading digits sets the value to 0 instead of
  // leaving it alone.
  int16_t value = 99;
  EXPECT_EQ(ParseLeadingNumber("12;34", value), ";34");
  EXPECT_EQ(value, 12);
  EXPECT_EQ(ParseLeadingNumber("x5", value), "x5");
  EXPECT_EQ(value, 0);
  // The number wraps at 16 bits: 65537 - 65536 = 1.
  ParseLeadingNumber("65537", value);
  EXPECT_EQ(value, 1);
}

}  // namespace
