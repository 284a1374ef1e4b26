#include "input/screen_copy.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "serial/com_port.h"
#include "support/door_test.h"
#include "terminal/output.h"

namespace {

class ScreenCopyTest : public DoorTest {
 protected:
  ScreenCopyTest() {
    machine.screen.Window(1, 1, 80, 23);
    host.SetTimeOfDay(0, 0, 0);
  }
  // Letters repeat every 26 cells and the attribute is the row number, 1 to 25, so a copy shifted
  // by one cell or one row does not match.
  void FillScreen() {
    uint8_t* memory = machine.screen.memory();
    for (int i = 0; i < pc::TextScreen::kBytes; i += 2) {
      memory[i] = static_cast<uint8_t>('A' + (i / 2) % 26);
      memory[i + 1] = static_cast<uint8_t>(i / 160 + 1);
    }
  }
};

TEST_F(ScreenCopyTest, WholeScreenRoundTripsByteForByte) {
  FillScreen();
  ScreenCopy copy{};
  SaveScreenRect(1, 1, 80, 25, copy.data());
  EXPECT_TRUE(std::equal(copy.begin(), copy.end(), machine.screen.memory()));
  machine.screen.Reset();
  RestoreScreenRect(1, 1, 80, 25, copy.data());
  EXPECT_TRUE(std::equal(copy.begin(), copy.end(), machine.screen.memory()));
}

TEST_F(ScreenCopyTest, RectanglesAreRowsWithoutGaps) {
  FillScreen();
  std::array<uint8_t, 642> buffer;
  // 0xEE marks untouched bytes; the pattern holds only letters and the values 1 to 25.
  buffer.fill(0xEE);
  SaveScreenRect(1, 5, 79, 5, buffer.data());
  EXPECT_EQ(buffer[157], machine.screen.AttrAt(79, 5));
  EXPECT_EQ(buffer[158], 0xEE) << "158 bytes for columns 1-79 of one row";
  buffer.fill(0xEE);
  // Four rows of 160 bytes make 640. Byte 160 is the first character of the second row, directly
  // after the first row's last attribute.
  SaveScreenRect(1, 7, 80, 10, buffer.data());
  EXPECT_EQ(buffer[160], machine.screen.CharAt(1, 8));
  EXPECT_EQ(buffer[639], machine.screen.AttrAt(80, 10));
  EXPECT_EQ(buffer[640], 0xEE);
}

TEST_F(ScreenCopyTest, MonochromeCopiesUseItsSegment) {
  machine.dos.videoMode = 7;
  session.videoSegment = 0xB000;
  FillScreen();
  std::array<uint8_t, 160> row{};
  SaveScreenRect(1, 1, 80, 1, row.data());
  EXPECT_EQ(row[0], 'A');
  // The same read through the other segment must miss the pattern, which shows that the session's
  // segment is used.
  session.videoSegment = 0xB800;
  SaveScreenRect(1, 1, 80, 1, row.data());
  EXPECT_NE(row[0], 'A') << "no colour adapter memory in mode 7";
}

TEST_F(ScreenCopyTest, ReplaySendsEachColourChangeOnceAndRestoresCursorAndColour) {
  session.baudRate = 2400;
  session.comPort = 1;
  ComOpen(1);
  ScreenCopy copy{};
  for (std::size_t i = 0; i < copy.size(); i += 2) {
    copy[i] = 'x';
    copy[i + 1] = i < 160 * 12 ? 0x1E : 0x07;
  }
  ReplayScreenCopy(copy, 12, 0, 5, 7);
  const std::string sent = peer().TakeReceived();
  EXPECT_EQ(sent.rfind("\x1B[0;1;31;40m\x1B[2J", 0), 0u);
  EXPECT_EQ(Count(sent, "\x1B[0;1;33;44m"), 1);
  EXPECT_EQ(Count(sent, "\x1B[0;37;40m"), 1);
  // 22 full rows and 78 cells of row 23 make 1838; the x cells of rows 24 and 25 are not sent.
  EXPECT_EQ(Count(sent, "x"), 22 * 80 + 78);
  EXPECT_TRUE(sent.ends_with("\x1B[0;1;31;40m \b\x1B[7;5H"));
  EXPECT_EQ(machine.screen.WhereX(), 5);
  EXPECT_EQ(machine.screen.WhereY(), 7);
  EXPECT_EQ(machine.screen.localAttr, 12);
  EXPECT_EQ(machine.screen.AttrAt(80, 12), 0x1E);
  EXPECT_EQ(machine.screen.CharAt(79, 23), ' ') << "the last two cells of row 23 are not painted";
}

TEST_F(ScreenCopyTest, FirstCellInAttributeZeroSendsNoSequence) {
  session.baudRate = 2400;
  session.comPort = 1;
  ComOpen(1);
  ScreenCopy copy{};
  copy[0] = 'a';
  // The first cell has attribute 0, and its character follows the clear directly: 10 bytes of
  // colour, 4 of clear and 1 character are the 15 compared.
  ReplayScreenCopy(copy, 7, 0, 1, 1);
  const std::string sent = peer().TakeReceived();
  EXPECT_EQ(sent.substr(0, 15), "\x1B[0;37;40m\x1B[2Ja");
}

TEST_F(ScreenCopyTest, ReplayWithoutAnsiPaintsCharactersOnly) {
  session.ansiEnabled = false;
  session.baudRate = 2400;
  session.comPort = 1;
  ComOpen(1);
  ScreenCopy copy{};
  for (std::size_t i = 0; i < copy.size(); i += 2) {
    copy[i] = 'y';
    copy[i + 1] = 0x1E;
  }
  ReplayScreenCopy(copy, 7, 0, 3, 3);
  const std::string sent = peer().TakeReceived();
  EXPECT_EQ(sent.find('\x1B'), std::string::npos);
  EXPECT_EQ(sent[0], '\x0C');
  // Nothing sends the cursor back to column 3 of row 3: the next text starts a row of its own.
  EXPECT_TRUE(sent.ends_with(std::string(78, 'y') + " \b\r\n"));
  EXPECT_EQ(machine.screen.WhereX(), 1);
}

}  // namespace
