// The door's stream, adapted for an xterm-class terminal, drawn by an emulator that is not the
// door's: its text rows, colours and cursor come out as the door's own screen shows them.
#include "host/charset/xterm_stream.h"

#include <gtest/gtest.h>

#include "support/caller_screen.h"
#include "support/door_test.h"
#include "terminal/output.h"

namespace host {
namespace {

constexpr int kTextRows = 23;

// Sends the bytes singly through the caller's stream object, whose state carries over between
// calls. End is not called here, so a test can go on with the same stream.
std::string Adapted(XtermStream& stream, const std::string& door) {
  std::string out;
  for (const unsigned char byte : door)
    stream.Adapt(byte, out);
  return out;
}

// Rows of 80 characters, each of its own letter.
std::string FullRows(int count) {
  // The rows have no line ends, so they break only where the terminal wraps after column 80.
  std::string rows;
  for (int row = 0; row < count; ++row)
    rows += std::string(80, static_cast<char>('a' + row % 26));
  return rows;
}

std::string Lines(int count) {
  std::string lines;
  for (int line = 1; line <= count; ++line)
    lines += "line " + std::to_string(line) + "\r\n";
  return lines;
}

// A repaint as the door makes one: a clear, rows in two colours each, the last row two cells
// short, then a blank and a backspace, and the cursor put back.
std::string Repaint() {
  // The rows follow the clear with no move between, so the painting counts on the clear having put
  // the cursor at the top left, away from where "before" left it.
  std::string paint = "\x1B[12;30Hbefore\x1B[0;37;40m\x1B[2J";
  for (int row = 1; row <= kTextRows; ++row) {
    paint += AnsiColorSequence(0x1E) + std::string(40, static_cast<char>('A' + row));
    // The last row stops at 40 + 38 = 78 characters. The blank then fills column 79, and column 80
    // of row 23 stays unwritten, as a character there could scroll the window.
    paint += AnsiColorSequence(0x0B) + std::string(row == kTextRows ? 38 : 40, '.');
  }
  return paint + " \b\x1B[7;12H";
}

struct StreamCase {
  const char* name;
  std::string door;
};

void PrintTo(const StreamCase& streamCase, std::ostream* out) {
  *out << streamCase.name;
}

class XtermStreamShows : public DoorTest, public ::testing::WithParamInterface<StreamCase> {
 protected:
  // Limits the door's screen to the 23 compared rows, so that it scrolls there and not at its full
  // height. This has to precede the first write.
  XtermStreamShows() { machine.screen.Window(1, 1, 80, 23); }
};

TEST_P(XtermStreamShows, TheDoorsScreen) {
  // The same bytes go two ways: straight to the door's own screen, and through the stream to the
  // emulated xterm.
  LocalWrite(GetParam().door);
  XtermStream stream;
  CallerScreen caller(CallerScreen::Charset::kCp437, 80, 24, CallerScreen::Kind::kXterm);
  caller.Feed(Adapted(stream, GetParam().door));
  const pc::TextScreen& door = machine.screen;
  for (int row = 1; row <= kTextRows; ++row) {
    EXPECT_EQ(caller.RowText(row), door.RowText(row)) << "row " << row;
    for (int column = 1; column <= 80; ++column) {
      // A blank shows no foreground, so only its background bits count: 0x1E is compared as 0x10.
      const uint8_t mask = door.CharAt(column, row) == ' ' ? 0x70 : 0xFF;
      ASSERT_EQ(caller.AttrAt(column, row) & mask, door.AttrAt(column, row) & mask)
          << "column " << column << ", row " << row;
    }
  }
  EXPECT_EQ(caller.CursorColumn(), door.WhereX());
  EXPECT_EQ(caller.CursorRow(), door.WhereY());
}

// Many cases sit at the right edge, where an xterm keeps the cursor on column 80 until the next
// character. In TabFromColumn73 the next tab stop would be column 81, beyond the row.
// EraseAtTheRowsEnd rubs out columns 79 and 78, leaving 77 letters followed by "zz".
INSTANTIATE_TEST_SUITE_P(
    Streams, XtermStreamShows,
    ::testing::Values(
        StreamCase{"FullRowThenLineEnd", std::string(80, 'x') + "\r\nnext"},
        StreamCase{"FullRowsPastTheWindow", FullRows(30) + "end"},
        StreamCase{"LinesPastTheWindow", Lines(30)},
        StreamCase{"ClearAfterAMove", "text\x1B[5;9Hmore\x1B[2Jnew"},
        StreamCase{"FormFeed", "text\x1B[5;9Hmore\x0Cnew"},
        StreamCase{"ClearInAColour",
                   "\x1B[9;9Hx\x1B[0;1;33;44m\x1B[2Jon blue\r\n\x1B[0;37;40mgrey"},
        StreamCase{"TabFromColumn73", std::string(72, 'a') + "\tx"},
        StreamCase{"TabsWithinARow", "a\tb\tc"}, StreamCase{"MoveToColumn80", "\x1B[3;80Hx y"},
        StreamCase{"MovesForwardAndBack", "\x1B[10;70Habc\x1B[5Cdefgh\x1B[12;10Hij\x1B[3Dk"},
        StreamCase{"BackspaceAfterAFullRow", std::string(80, 'x') + "\b\bz"},
        StreamCase{"LoneBackspaces", "abc\b\bx\x7F\r\b\x7Fz"},
        StreamCase{"EraseAtTheRowsEnd", std::string(79, 'x') + "\b \b\b \bzz"},
        StreamCase{"ClearToTheRowsEnd", FullRows(2) + "\x1B[1;40H\x1B[K"},
        StreamCase{"ARepaint", Repaint()},
        StreamCase{"EscapeWithinASequence", "ab\x1B[5\x1B[31mcd"},
        StreamCase{"LineEndWithinASequence", "ab\x1B[3\r\ncd\x1B[\x0C" + std::string(80, 'x')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XtermStream, EndGivesTheWholeScreenBackAndLeavesTheCursor) {
  XtermStream stream;
  CallerScreen caller(CallerScreen::Charset::kCp437, 80, 24, CallerScreen::Kind::kXterm);
  caller.Feed(Adapted(stream, "top\r\n\x1B[23;5Hlast"));
  caller.Feed(stream.End());
  // "last" covers columns 5 to 8, so the cursor must still be at column 9 after End.
  EXPECT_EQ(caller.CursorColumn(), 9);
  EXPECT_EQ(caller.CursorRow(), 23);
  // A line feed on row 24 scrolls the terminal only if its whole height scrolls again: "last" then
  // rises from row 23 to 22.
  caller.Feed("\x1B[24;1H\nbelow");
  EXPECT_EQ(caller.RowText(22), "    last");
  EXPECT_EQ(caller.RowText(24), "below");
}

TEST(XtermStream, NothingToGiveBackBeforeTheFirstByte) {
  EXPECT_EQ(XtermStream().End(), "");
}

}  // namespace
}  // namespace host
