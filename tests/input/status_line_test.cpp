#include "input/status_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "door/session.h"
#include "input/session_clock.h"
#include "support/door_test.h"

namespace {

class StatusLineTest : public DoorTest {
 protected:
  StatusLineTest() {
    // The window stops at row 23, so a draw has to reach outside it and then put it back.
    machine.screen.Window(1, 1, 80, 23);
    host.SetTimeOfDay(10, 0, 0);
    session.startHour = 10;
    session.userName = "Ada Lovelace";
    session.programName = "Scrivlet 3.0";
    session.securityLevel = 20;
  }
  // The text of columns from..to of a screen row.
  std::string Columns(int row, int from, int to) {
    std::string text;
    for (int column = from; column <= to; ++column)
      text.push_back(static_cast<char>(machine.screen.CharAt(column, row)));
    return text;
  }
};

TEST_F(StatusLineTest, NormalPageColumns) {
  session.minutesLeft = 45;
  // 10:00:00 to 10:12:59 is 12 whole minutes, and 45 - 12 leaves 33.
  host.SetTimeOfDay(10, 12, 59);
  StatusLine(true);
  EXPECT_EQ(Columns(24, 2, 14), "Ada Lovelace ");
  EXPECT_EQ(Columns(24, 34, 45), "Scrivlet 3.0");
  EXPECT_EQ(Columns(24, 66, 79), "Time On  :  12");
  EXPECT_EQ(Columns(25, 2, 19), "Security Level: 20");
  EXPECT_EQ(Columns(25, 33, 47), "[HOME] For Help");
  EXPECT_EQ(Columns(25, 52, 58), "(LOCAL)");
  EXPECT_EQ(Columns(25, 66, 79), "Time Left : 33");
  EXPECT_EQ(machine.screen.AttrAt(1, 24), 0x70);
  EXPECT_EQ(machine.screen.AttrAt(80, 25), 0x70);
}

TEST_F(StatusLineTest, RateAndNamePositions) {
  session.baudRate = 2400;
  session.programName = std::string(20, 'P');
  StatusLine(true);
  EXPECT_EQ(Columns(25, 52, 57), "(2400)");
  // The name is centred: 20 characters start at column 40 - 20/2 = 30, as 12 characters start at
  // 34.
  EXPECT_EQ(Columns(24, 30, 49), std::string(20, 'P'));
}

TEST_F(StatusLineTest, NegativeTimeLeftIsRightAligned) {
  session.minutesLeft = -5;
  StatusLine(true);
  EXPECT_EQ(Columns(25, 77, 79), " -5");
}

// The page is drawn over what its rows show: a number that lost a character leaves none of its
// longer form behind.
TEST_F(StatusLineTest, ANumberThatShrankLeavesNothingBehind) {
  struct Shrink {
    int16_t before, after;
    const char* shown;  // columns 66-80 of the second row
  };
  for (const Shrink& c :
       {Shrink{1000, 995, "Time Left :995 "}, Shrink{-100, -95, "Time Left :-95 "},
        Shrink{10000, 5, "Time Left :  5 "}}) {
    session.minutesLeft = c.before;
    StatusLine(true);
    session.minutesLeft = c.after;
    StatusLine(false);
    EXPECT_EQ(Columns(25, 66, 80), c.shown) << c.before << " to " << c.after;
  }
}

// A draw whose texts are those of the last one still draws wherever the rows no longer show them.
TEST_F(StatusLineTest, ADrawAfterTheRowsChangedShowsThePageAgain) {
  struct Change {
    const char* what;
    std::function<void()> make;
    const char* timeOn;  // columns 66-79 of each row after the draw
    const char* timeLeft;
  };
  uint8_t* rows = machine.screen.memory() + 23 * 160;
  const Change changes[] = {
      {"a glyph written over the name", [rows] { rows[4 * 2] = 'X'; }, "Time On  :   0",
       "Time Left : 45"},
      {"the time's colour changed", [rows] { rows[160 + 76 * 2 + 1] = 0x1E; }, "Time On  :   0",
       "Time Left : 45"},
      {"the rows cleared",
       [this] {
         machine.screen.Window(1, 24, 80, 25);
         machine.screen.ClrScr();
         machine.screen.Window(1, 1, 80, 23);
       },
       "Time On  :   0", "Time Left : 45"},
      {"a minute on the clock", [this] { host.SetTimeOfDay(10, 1, 0); }, "Time On  :   1",
       "Time Left : 44"},
  };
  for (const Change& change : changes) {
    host.SetTimeOfDay(10, 0, 0);
    session.minutesLeft = 45;
    StatusLine(true);
    StatusLine(false);
    change.make();
    StatusLine(false);
    EXPECT_EQ(Columns(24, 1, 14), " Ada Lovelace ") << change.what;
    EXPECT_EQ(Columns(24, 66, 79), change.timeOn) << change.what;
    EXPECT_EQ(Columns(25, 66, 79), change.timeLeft) << change.what;
    EXPECT_EQ(machine.screen.AttrAt(77, 25), 0x70) << change.what;
  }
}

TEST_F(StatusLineTest, HelpPageThenNormalPageLeavesNoTrace) {
  session.statusHelpShown = true;
  StatusLine(true);
  EXPECT_EQ(Columns(24, 2, 20), "[F6] Take 5 Minutes");
  EXPECT_EQ(Columns(24, 30, 50), "[ALT]+[D] Drop To DOS");
  EXPECT_EQ(Columns(24, 65, 78), "[F9] Quit Door");
  EXPECT_EQ(Columns(25, 2, 20), "[F7] Give 5 Minutes");
  EXPECT_EQ(Columns(25, 30, 44), "[F10] Chat Mode");
  session.statusHelpShown = false;
  session.userName = "Al";
  StatusLine(true);
  EXPECT_EQ(Columns(24, 1, 20), " Al" + std::string(17, ' '));
  // The help page had text in column 20 and in columns 30 to 32, between the two normal texts, so
  // the gap itself must be blanked.
  EXPECT_EQ(Columns(25, 20, 32), std::string(13, ' '));
}

TEST_F(StatusLineTest, LeavesCursorWindowAndColourAsTheyWere) {
  machine.screen.GotoXY(17, 9);
  machine.screen.localAttr = 0x1E;
  StatusLine(true);
  EXPECT_EQ(machine.screen.WhereX(), 17);
  EXPECT_EQ(machine.screen.WhereY(), 9);
  EXPECT_EQ(machine.screen.localAttr, 0x1E);
  EXPECT_EQ(machine.screen.windowTop(), 1);
  EXPECT_EQ(machine.screen.windowBottom(), 23);
}

TEST_F(StatusLineTest, CursorShapeIsReadOnceAndRestored) {
  machine.dos.cursorShape = 0x0D0E;
  StatusLine(false);
  EXPECT_EQ(session.savedCursorShape, 0x0D0E);
  EXPECT_EQ(machine.dos.cursorShape, 0x0D0E);
  machine.dos.cursorShape = 0x0001;  // someone else's change is undone by the next draw
  // Hiding must not save the shape afresh, or RestoreCursor would bring back 0x0001.
  HideCursor();
  EXPECT_EQ(machine.dos.cursorShape, 0x2000);
  RestoreCursor();
  EXPECT_EQ(machine.dos.cursorShape, 0x0D0E);
}

TEST_F(StatusLineTest, MinutesUsedAcrossMidnight) {
  session.startHour = 23;
  session.startMinute = 59;
  session.startSecond = 30;
  // The clock is now below the start: 30 seconds before midnight and 70 after it make 100, one
  // whole minute.
  host.SetTimeOfDay(0, 1, 10);
  EXPECT_EQ(MinutesUsed(), 1);
  session.minutesLeft = 10;
  EXPECT_EQ(TimeLeft(), 9);
}

TEST_F(StatusLineTest, AMinuteCountsOnceComplete) {
  host.SetTimeOfDay(10, 0, 59);
  EXPECT_EQ(MinutesUsed(), 0);
  host.SetTimeOfDay(10, 1, 0);
  EXPECT_EQ(MinutesUsed(), 1);
}

}  // namespace

namespace {

TEST_F(StatusLineTest, WideNumbersAndLongNamesStayOnTheirRows) {
  session.minutesLeft = 9999;
  session.userName = std::string(120, 'N');
  StatusLine(true);
  EXPECT_EQ(Columns(25, 66, 80), "Time Left :9999");
  EXPECT_EQ(Columns(25, 2, 17), "Security Level: ");
  EXPECT_EQ(Columns(24, 2, 33), std::string(32, 'N'));
  EXPECT_EQ(Columns(24, 80, 80), " ") << "cut at column 80, the later texts written over it";
}

}  // namespace
