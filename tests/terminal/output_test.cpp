/*
 * Checks what the door's output calls send to the caller against what they do on the local screen.
 * The fixture opens a port at a non-zero rate, so each call has two results: bytes at the serial
 * peer and cells, cursor and attribute on the screen. TakeReceived() hands over the bytes since
 * the last take, so tests call it after their setup to leave only the bytes of the call under
 * test. The later tests take away ANSI, the rate or the open port and check which side falls
 * silent.
 */
#include "terminal/output.h"

#include <gtest/gtest.h>

#include "door/session.h"
#include "serial/com_port.h"
#include "support/door_test.h"

namespace {

class OutputTest : public DoorTest {
 protected:
  // Sending needs both the rate and the open port; LocalSessionSendsNothing and
  // RateWithoutAnOpenPortSendsNothing each remove one.
  OutputTest() {
    machine.screen.Window(1, 1, 80, 23);
    session.baudRate = 2400;
    session.comPort = 1;
    ComOpen(1);
  }
  uint8_t LocalAttr() { return machine.screen.localAttr; }
};

struct ColorCase {
  int16_t fore, back;
  std::string sent;
};

TEST_F(OutputTest, SetColorSendsTheSequenceAndSetsTheSameLocalAttribute) {
  for (const ColorCase& c : {ColorCase{7, 0, "\x1B[0;37;40m"}, ColorCase{14, 1, "\x1B[0;1;33;44m"},
                             ColorCase{12, 8, "\x1B[0;5;1;31;40m"}}) {
    SCOPED_TRACE(testing::Message() << "foreground " << c.fore << " on " << c.back);
    DoorSetColor(c.fore, c.back);
    EXPECT_EQ(peer().TakeReceived(), c.sent);
    // Background 8 is blink on black: 12 on 8 gives 8 * 16 + 12 = 0x8C, sent as codes 5 and 40.
    EXPECT_EQ(LocalAttr(), c.back * 16 + c.fore);
    EXPECT_EQ(DoorForeColor(), c.fore);
    EXPECT_EQ(DoorBackColor(), c.back);
  }
}

// The sysop's screen alone takes the colour, through its emulator; the caller gets nothing.
TEST_F(OutputTest, LocalSetColorSetsTheLocalColourOnly) {
  for (const auto& [fore, back] : {std::pair<int16_t, int16_t>{14, 1}, {12, 8}, {7, 0}}) {
    static_cast<void>(LocalSetColor(fore, back));
    EXPECT_EQ(peer().TakeReceived(), "");
    EXPECT_EQ(DoorForeColor(), fore);
    EXPECT_EQ(DoorBackColor(), back);
    EXPECT_EQ(machine.screen.WhereX(), 1) << "the sequence shows nothing";
  }
}

TEST_F(OutputTest, SetColorSendsEvenWithoutChange) {
  DoorSetColor(3, 0);
  DoorSetColor(3, 0);
  EXPECT_EQ(peer().TakeReceived(), "\x1B[0;36;40m\x1B[0;36;40m");
}

TEST_F(OutputTest, WriteLnEndsInGreyAndRestoresTheColour) {
  DoorSetColor(14, 1);
  peer().TakeReceived();
  DoorWriteLn("hi");
  // Grey comes before the line break, so a row scrolled in is not blue, and the colour returns
  // after it.
  EXPECT_EQ(peer().TakeReceived(), "hi\x1B[0;37;40m\r\n\x1B[0;1;33;44m");
  EXPECT_EQ(LocalAttr(), 0x1E);
  EXPECT_EQ(Row(1), "hi");
  EXPECT_EQ(machine.screen.AttrAt(1, 1), 0x1E);
  EXPECT_EQ(machine.screen.WhereY(), 2);
}

TEST_F(OutputTest, WriteLnRestoresAColourSetInsideTheText) {
  // Appended: a literal before a temporary string draws GCC 12's false -Wrestrict at -O3.
  DoorWriteLn(std::string("x").append(AnsiColorSequence(0x1C)));
  // The colour to restore is the one in force after the text, not before it.
  EXPECT_EQ(peer().TakeReceived(), "x\x1B[0;1;31;44m\x1B[0;37;40m\r\n\x1B[0;1;31;44m");
  EXPECT_EQ(LocalAttr(), 0x1C);
}

TEST_F(OutputTest, WithoutAnsiColourAndCursorDoNothingAnywhere) {
  session.ansiEnabled = false;
  machine.screen.GotoXY(4, 4);
  DoorSetColor(14, 1);
  DoorGotoXY(1, 1);
  EXPECT_EQ(LocalAttr(), 7);
  EXPECT_EQ(machine.screen.WhereX(), 4);
  DoorWriteLn("a");
  EXPECT_EQ(peer().TakeReceived(), "a\r\n");
}

TEST_F(OutputTest, ClearScreenWithAnsiSendsOnlyTheClear) {
  DoorWrite("junk");
  peer().TakeReceived();
  DoorClearScreen();
  EXPECT_EQ(peer().TakeReceived(), "\x1B[2J");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(25).substr(0, 17), " Security Level: ") << "status line redrawn";
}

TEST_F(OutputTest, ClearScreenWithoutAnsiSendsFormFeedAndStillClearsLocally) {
  session.ansiEnabled = false;
  DoorWrite("junk");
  peer().TakeReceived();
  DoorClearScreen();
  EXPECT_EQ(peer().TakeReceived(), "\x0C");
  EXPECT_EQ(Row(1), "");
}

TEST_F(OutputTest, GotoSendsRowFirstAndIgnoresOutsideLocally) {
  DoorGotoXY(1, 23);
  EXPECT_EQ(peer().TakeReceived(), "\x1B[23;1H");
  EXPECT_EQ(machine.screen.WhereY(), 23);
  // Column 81 is outside the window, so the local cursor stays on row 23 though the caller still
  // gets the sequence.
  DoorGotoXY(81, 1);
  EXPECT_EQ(peer().TakeReceived(), "\x1B[1;81H");
  EXPECT_EQ(machine.screen.WhereY(), 23);
}

TEST_F(OutputTest, LocalSessionSendsNothing) {
  session.baudRate = 0;
  DoorSetColor(14, 1);
  DoorWriteLn("local");
  DoorClearScreen();
  EXPECT_EQ(peer().received, "");
  EXPECT_EQ(LocalAttr(), 0x1E);
}

TEST_F(OutputTest, RateWithoutAnOpenPortSendsNothing) {
  ComClose();
  // Logging starts after the close, whose own port accesses would otherwise be in the log.
  machine.ports.StartLog();
  DoorWriteLn("nobody");
  EXPECT_EQ(peer().received, "");
  EXPECT_TRUE(machine.ports.TakeLog().empty());
  EXPECT_EQ(Row(1), "nobody");
}

}  // namespace
