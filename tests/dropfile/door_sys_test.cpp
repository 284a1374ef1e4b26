/*
 * Checks how ReadDoorSys fills the global session from DOOR.SYS, with most cases made by replacing
 * numbered lines of one good file. The table covers the port line, the exact spelling of flags,
 * short files and numbers too large for their field. The separate tests after it cover what a
 * table of field checks does not: bare line feeds, an empty line where a number is due, which
 * moves all later lines, and the fatal messages with the path they show.
 */
#include "dropfile/door_sys.h"

#include "dropfile/drop_file_test.h"

namespace {

// Counted from 1, the lines the cases rely on are 1 for the port, 2 for the rate, 4 for the node,
// 10 to 12 for name, place and phone, 15 for the security level, 19 for the minutes, 20 for the
// graphics mode, 36 for the alias and 38 for error correction. Keep the order and the count, since
// With replaces by position.
const std::vector<std::string> kDoorSys = {"COM2:",
                                           "19200",
                                           "8",
                                           "3",
                                           "19200",
                                           "Y",
                                           "Y",
                                           "Y",
                                           "Y",
                                           "John Smith",
                                           "Springfield, IL",
                                           "217-555-1234",
                                           "217-555-4321",
                                           "SECRET",
                                           "50",
                                           "12",
                                           "01/01/94",
                                           "3600",
                                           "60",
                                           "GR",
                                           "23",
                                           "Y",
                                           "1,2,3",
                                           "1",
                                           "01/01/99",
                                           "12",
                                           "X",
                                           "0",
                                           "0",
                                           "0",
                                           "0",
                                           "01/01/94",
                                           "0",
                                           "0",
                                           "0",
                                           "Johnny",
                                           "00:00",
                                           "Y",
                                           "N",
                                           "Y"};

// Gives DOOR.SYS a case table of its own, so that no other reader is run on these lines.
class DoorSysCases : public ReaderCases {};

TEST_P(DoorSysCases, Reads) {
  ExpectReads("DOOR.SYS", ReadDoorSys);
}

// The flags are compared exactly: "gr" and "GR " with a blank both leave ANSI off, and a small "y"
// leaves error correction off. The security level keeps only the low 16 bits of the number read,
// so 65537, which is 65536 + 1, ends as 1 and is not capped.
INSTANTIATE_TEST_SUITE_P(
    DoorSys, DoorSysCases,
    ::testing::Values(ReaderCase{"WellFormed", kDoorSys,
                                 [] {
                                   EXPECT_EQ(session.comPort, 2);
                                   EXPECT_EQ(session.baudRate, 19200);
                                   EXPECT_EQ(session.nodeNumber, 3);
                                   EXPECT_EQ(session.userName, "John Smith");
                                   EXPECT_EQ(session.userLocation, "Springfield, IL");
                                   EXPECT_EQ(session.userPhone, "217-555-1234");
                                   EXPECT_EQ(session.securityLevel, 50);
                                   EXPECT_EQ(session.minutesLeft, 60);
                                   EXPECT_TRUE(session.ansiEnabled);
                                   EXPECT_EQ(session.userAlias, "Johnny");
                                   EXPECT_TRUE(session.errorCorrecting);
                                 }},
                      ReaderCase{"Com0IgnoresTheRate", With(kDoorSys, {{1, "COM0:"}, {2, "38400"}}),
                                 [] {
                                   EXPECT_EQ(session.comPort, 0);
                                   EXPECT_EQ(session.baudRate, 0);
                                   EXPECT_EQ(session.nodeNumber, 3);
                                 }},
                      ReaderCase{"Com0RateLineNotLookedAt",
                                 With(kDoorSys, {{1, "COM0:"}, {2, "fast"}}),
                                 [] { EXPECT_EQ(session.baudRate, 0); }},
                      ReaderCase{"Com5KeepsTheRate", With(kDoorSys, {{1, "COM5:"}}),
                                 [] {
                                   // Only the fourth character of a longer port line counts, so
                                   // ports 1 to 9 can be given this way. "COM10:" therefore gives
                                   // 1, from the first digit of the 10.
                                   EXPECT_EQ(session.comPort, 5);
                                   EXPECT_EQ(session.baudRate, 19200);
                                 }},
                      ReaderCase{"Com9KeepsTheRate", With(kDoorSys, {{1, "COM9:"}}),
                                 [] {
                                   EXPECT_EQ(session.comPort, 9);
                                   EXPECT_EQ(session.baudRate, 19200);
                                 }},
                      ReaderCase{"Com10GivesOne", With(kDoorSys, {{1, "COM10:"}}),
                                 [] { EXPECT_EQ(session.comPort, 1); }},
                      ReaderCase{"ShortPortLineOfDigits", With(kDoorSys, {{1, "1"}}),
                                 [] { EXPECT_EQ(session.comPort, 1); }},
                      ReaderCase{"ShortPortLineOfOtherBytes", With(kDoorSys, {{1, "CO"}}),
                                 [] {
                                   // A line shorter than four characters must be all digits to
                                   // count as a port. "CO" is not, so the port is 0, and the rate
                                   // becomes 0 with it.
                                   EXPECT_EQ(session.comPort, 0);
                                   EXPECT_EQ(session.baudRate, 0);
                                 }},
                      ReaderCase{"PortLetter", With(kDoorSys, {{1, "COMX:"}}),
                                 [] { EXPECT_EQ(session.comPort, 0); }},
                      ReaderCase{"AnsiOnlyForGR", With(kDoorSys, {{20, "gr"}}),
                                 [] { EXPECT_FALSE(session.ansiEnabled); }},
                      ReaderCase{"AnsiGRWithBlank", With(kDoorSys, {{20, "GR "}}),
                                 [] { EXPECT_FALSE(session.ansiEnabled); }},
                      ReaderCase{"AnsiNG", With(kDoorSys, {{20, "NG"}}),
                                 [] { EXPECT_FALSE(session.ansiEnabled); }},
                      ReaderCase{"LowerCaseY", With(kDoorSys, {{38, "y"}}),
                                 [] { EXPECT_FALSE(session.errorCorrecting); }},
                      ReaderCase{"TwelveLines", FirstLines(kDoorSys, 12),
                                 [] {
                                   EXPECT_EQ(session.userName, "John Smith");
                                   EXPECT_EQ(session.userPhone, "217-555-1234");
                                   EXPECT_EQ(session.securityLevel, 0);
                                   EXPECT_EQ(session.minutesLeft, 0);
                                   EXPECT_FALSE(session.ansiEnabled);
                                   EXPECT_EQ(session.userAlias, "");
                                   EXPECT_FALSE(session.errorCorrecting);
                                 }},
                      ReaderCase{"SixteenBitFieldsTakeLowBits", With(kDoorSys, {{15, "65537"}}),
                                 [] { EXPECT_EQ(session.securityLevel, 1); }}),
    ReaderCaseName);

TEST_F(DropFileTest, DoorSysWithLfLineEndsReadsLineByLine) {
  // Every other case uses the default "\r\n"; here a bare line feed must separate the lines just
  // as well.
  WriteDropFile("door.sys", kDoorSys, "\n");
  ExpectReturned(Run(ReadDoorSys));
  EXPECT_EQ(session.comPort, 2);
  EXPECT_EQ(session.userName, "John Smith");
  EXPECT_EQ(session.userAlias, "Johnny");
}

TEST_F(DropFileTest, DoorSysEmptyLine4TakesTheNodeFromLine5AndEveryLaterLineOneLate) {
  WriteDropFile("door.sys", With(kDoorSys, {{4, ""}, {5, "7 x"}, {20, "45"}}));
  ExpectReturned(Run(ReadDoorSys));
  EXPECT_EQ(session.nodeNumber, 7);
  EXPECT_EQ(session.userName, "Springfield, IL");
  EXPECT_EQ(session.minutesLeft, 45);
}

TEST_F(DropFileTest, DoorSysLinesOneLateEndInTheReadError) {
  WriteDropFile("door.sys", With(kDoorSys, {{4, ""}}));  // "GR" is then read as the minutes
  ExpectFatal(Run(ReadDoorSys), "ERROR: Could not read from file: bbs/node1/DOOR.SYS");
}

TEST_F(DropFileTest, DoorSysNotFound) {
  // The door cannot find this directory, so the message shows the path as it was set, with only
  // the slashes turned.
  session.dropFilePath = "c:\\bbs\\node1\\";
  ExpectFatal(Run(ReadDoorSys), "ERROR: c:/bbs/node1/DOOR.SYS not found!");
}

TEST_F(DropFileTest, DoorSysReadErrorLeavesNoMessageButItsOwn) {
  WriteDropFile("Door.Sys", With(kDoorSys, {{15, "ten"}}));
  // Two bells and this text on row 1 are what ExpectFatal demands, so a further message with bells
  // of its own would make the test fail.
  ExpectFatal(Run(ReadDoorSys), "ERROR: Could not read from file: bbs/node1/DOOR.SYS");
}

// The directory as it stands on disk, found without regard to case.
TEST_F(DropFileTest, DoorSysMessageShowsTheDirectoryTheDoorLookedIn) {
  // The fixture created the directory as bbs/node1. The message must show that spelling and not
  // the capitals set here.
  session.dropFilePath = "BBS\\Node1\\";
  ExpectFatal(Run(ReadDoorSys), "ERROR: bbs/node1/DOOR.SYS not found!");
}

}  // namespace
