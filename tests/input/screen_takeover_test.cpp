// Chat and the shell take the screen over and give it back as it was on both screens.
#include <gtest/gtest.h>

#include "input/chat.h"
#include "input/input_fixture.h"
#include "input/shell.h"
#include "support/caller_screen.h"
#include "terminal/output.h"

namespace {

struct Takeover {
  const char* name;
  void (*run)();
};

// Google Test finds this by argument-dependent lookup and prints the name for a case; without it
// the struct would appear as raw bytes.
void PrintTo(const Takeover& takeover, std::ostream* out) {
  *out << takeover.name;
}

class ScreenTakeoverTest : public InputTest, public ::testing::WithParamInterface<Takeover> {
 protected:
  // Leaves things that are easily lost: blinking green (10 on 8 gives 0x8A), text on the last row,
  // and the cursor at column 7, row 3 with a colour, 0x0C, that no drawn text has. The 78 dashes
  // stop short of the two cells of row 23 that a repaint leaves out.
  void DrawScreenBefore() {
    DoorSetColor(14, 1);
    DoorWrite("A title in yellow on blue\r\n");
    DoorSetColor(10, 8);
    DoorWrite("blinking green");
    DoorGotoXY(1, 23);
    DoorSetColor(7, 0);
    DoorWrite(std::string(78, '-'));
    DoorSetColor(12, 0);
    DoorGotoXY(7, 3);
  }
};

TEST_P(ScreenTakeoverTest, BothScreensShowRows1To23AsBefore) {
  ConnectCaller(2400, true);
  machine.dos.environment["COMSPEC"] = "/bin/sh";
  host.program = [](const std::string&) { return true; };
  DrawScreenBefore();
  const pc::TextScreen before = machine.screen;
  PressKeys("sysop text\r");
  host.After(100, [this] { peer().Send("caller text\r"); });
  host.After(1000, [this] { machine.keyboard.Press(27); });

  EXPECT_EQ(Run(GetParam().run), std::nullopt);

  // Nothing has taken the received bytes until now, so they begin with the drawing itself and
  // rebuild the caller's screen from the start.
  const CallerScreen caller(peer().TakeReceived());
  for (int row = 1; row <= 23; ++row) {
    for (int column = 1; column <= (row == 23 ? 78 : 80); ++column) {
      SCOPED_TRACE(testing::Message() << "column " << column << ", row " << row);
      EXPECT_EQ(machine.screen.CharAt(column, row), before.CharAt(column, row));
      EXPECT_EQ(machine.screen.AttrAt(column, row), before.AttrAt(column, row));
      EXPECT_EQ(caller.CharAt(column, row), before.CharAt(column, row));
      EXPECT_EQ(caller.AttrAt(column, row), before.AttrAt(column, row));
    }
  }
  // The door's next output continues from here, so cursor and colour must match as well as the
  // cells.
  EXPECT_EQ(machine.screen.WhereX(), 7);
  EXPECT_EQ(machine.screen.WhereY(), 3);
  EXPECT_EQ(machine.screen.localAttr, 0x0C);
  EXPECT_EQ(caller.CursorColumn(), 7);
  EXPECT_EQ(caller.CursorRow(), 3);
  EXPECT_EQ(caller.PenAttr(), 0x0C);
  EXPECT_FALSE(session.chatActive);
}

INSTANTIATE_TEST_SUITE_P(ChatAndShell, ScreenTakeoverTest,
                         ::testing::Values(Takeover{"Chat", ChatMode},
                                           Takeover{"Shell", DropToDos}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenTakeoverTest, LineModeChatPaintsTheTextBackWithoutColours) {
  ConnectCaller(2400, false);
  DoorWrite("before chat\r\nsecond line");
  const pc::TextScreen before = machine.screen;
  host.After(4000, [this] { PressKeys("hello\r"); });
  host.After(5000, [this] { machine.keyboard.Press(27); });
  EXPECT_EQ(Run([] { ChatMode(); }), std::nullopt);
  const CallerScreen caller(peer().TakeReceived());
  // The repaint ends on a new line below row 23: the sysop's window scrolls by a row, the
  // caller's taller screen does not.
  for (int row = 1; row <= 22; ++row) {
    EXPECT_EQ(Row(row), before.RowText(row + 1)) << row;
    EXPECT_EQ(caller.RowText(row), before.RowText(row)) << row;
  }
  EXPECT_EQ(machine.screen.WhereX(), 1);
  EXPECT_EQ(machine.screen.WhereY(), 23);
  EXPECT_EQ(caller.CursorColumn(), 1);
  EXPECT_EQ(caller.CursorRow(), 24);
}

}  // namespace
