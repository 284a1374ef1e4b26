/*
 * Checks how ReadDoor32Sys fills the global session from DOOR32.SYS, across the variations found
 * between boards. Small helper functions each replace one or two lines of a good file and return a
 * case that checks the fields those lines control. A second suite keeps the content fixed and
 * varies the file name's case and the line ends. The last tests cover the two fatal ends, a
 * missing file and a line that is not a number.
 */
#include "dropfile/door32_sys.h"

#include "dropfile/drop_file_test.h"
#include "support/param_name.h"

namespace {

// As a board on Linux writes it for a socket door.
const std::vector<std::string> kDoor32 = {"2",         "9",
                                          "38400",     "Synchronet BBS for Linux  Version 3.22a",
                                          "42",        "Ethan Calloway",
                                          "Night Owl", "50",
                                          "45",        "1",
                                          "3"};

// Keeps this format's cases apart from those of the other readers, which share the ReaderCases
// base.
class Door32Cases : public ReaderCases {};

TEST_P(Door32Cases, Reads) {
  ExpectReads("door32.sys", ReadDoor32Sys);
}

// Lines 1 and 2 as the boards write them: the handle is taken whatever the comm type says, and
// the caller is always on COM1.
ReaderCase Handle(const char* name, const char* commType, const char* handle, int32_t expected,
                  bool serial) {
  // The comm type shows up only in lineHandoverSerial, which is true for type 1 and false for 0
  // and 2. The handle goes through unchanged, even -1 or a number given with type 0. The values
  // are captured by copy because the check runs after this function has returned.
  return {name, With(kDoor32, {{1, commType}, {2, handle}}), [expected, serial] {
            EXPECT_EQ(session.comPort, 1);
            EXPECT_EQ(session.baudRate, 38400);
            EXPECT_EQ(session.lineHandle, expected);
            EXPECT_EQ(session.lineHandoverSerial, serial);
          }};
}

// A rate of zero or below is replaced by 38400, so "0" and "-1" both give 38400, while "115200" is
// kept and needs more than 16 bits.
ReaderCase Rate(const char* name, const char* line, int32_t expected) {
  return {name, With(kDoor32, {{3, line}}), [expected] { EXPECT_EQ(session.baudRate, expected); }};
}

ReaderCase Emulation(const char* name, const char* line, bool ansi) {
  return {name, With(kDoor32, {{10, line}}), [ansi] { EXPECT_EQ(session.ansiEnabled, ansi); }};
}

ReaderCase TimeLeft(const char* name, const char* boardName, const char* line, int16_t minutes) {
  return {name, With(kDoor32, {{4, boardName}, {9, line}}),
          [minutes] { EXPECT_EQ(session.minutesLeft, minutes); }};
}

INSTANTIATE_TEST_SUITE_P(
    Door32Sys, Door32Cases,
    ::testing::Values(ReaderCase{"WellFormed", kDoor32,
                                 [] {
                                   EXPECT_EQ(session.comPort, 1);
                                   EXPECT_EQ(session.baudRate, 38400);
                                   EXPECT_EQ(session.lineHandle, 9);
                                   EXPECT_EQ(session.userName, "Ethan Calloway");
                                   EXPECT_EQ(session.userAlias, "Night Owl");
                                   EXPECT_EQ(session.securityLevel, 50);
                                   EXPECT_EQ(session.minutesLeft, 45);
                                   EXPECT_TRUE(session.ansiEnabled);
                                   EXPECT_EQ(session.nodeNumber, 3);
                                   EXPECT_EQ(session.userLocation, "");
                                   EXPECT_EQ(session.bbsName, "");
                                 }},
                      Handle("SocketDoor", "2", "9", 9, false),
                      Handle("StdioDoor", "0", "-1", -1, false),
                      Handle("AlwaysTelnetNoHandle", "2", "-1", -1, false),
                      Handle("LocalWithSocketNumber", "0", "7", 7, false),
                      Handle("LocalZeroZero", "0", "0", 0, false),
                      Handle("Serial", "1", "4", 4, true), Rate("RateZero", "0", 38400),
                      Rate("RateNegative", "-1", 38400), Rate("Rate115200", "115200", 115200),
                      Emulation("Ascii", "0", false), Emulation("Ansi", "1", true),
                      Emulation("Avatar", "2", true), Emulation("Rip", "3", true),
                      Emulation("MaxGraphics", "4", true),
                      TimeLeft("MinutesFromOtherBoards", "Mystic BBS", "546", 546),
                      TimeLeft("SecondsFromWwiv", "WWIV 5.9.0", "2700", 45),
                      TimeLeft("WwivSecondsRoundDown", "WWIV 5.9.0", "119", 1),
                      TimeLeft("WwivOnlyAtTheStart", "Not WWIV", "2700", 2700),
                      TimeLeft("WwivSecondsBeyond16Bits", "WWIV 5.9.0", "2000000000", 32767),
                      ReaderCase{"FiveLinesOnly", FirstLines(kDoor32, 5),
                                 [] {
                                   EXPECT_EQ(session.comPort, 1);
                                   EXPECT_EQ(session.userName, "");
                                   EXPECT_EQ(session.minutesLeft, 0);
                                   EXPECT_FALSE(session.ansiEnabled);
                                   EXPECT_EQ(session.nodeNumber, 0);
                                 }}),
    ReaderCaseName);

// Each line end and case of name the boards write.
struct Door32Spelling {
  const char* fileName;
  const char* lineEnd;
};
// Without this GoogleTest would print the raw bytes of the struct, which are two pointers and say
// nothing about the case.
void PrintTo(const Door32Spelling& c, std::ostream* os) {
  *os << ParamName(std::string(c.fileName) + c.lineEnd);
}

class Door32Spellings : public DropFileTest,
                        public ::testing::WithParamInterface<Door32Spelling> {};

TEST_P(Door32Spellings, ReadLineByLine) {
  WriteDropFile(GetParam().fileName, kDoor32, GetParam().lineEnd);
  ExpectReturned(Run(ReadDoor32Sys));
  EXPECT_EQ(session.lineHandle, 9);
  EXPECT_EQ(session.userAlias, "Night Owl");
  EXPECT_EQ(session.nodeNumber, 3);
}

INSTANTIATE_TEST_SUITE_P(Door32Sys, Door32Spellings,
                         ::testing::Values(Door32Spelling{"DOOR32.SYS", "\n"},
                                           Door32Spelling{"door32.sys", "\r\n"},
                                           Door32Spelling{"Door32.Sys", "\n"}),
                         [](const ::testing::TestParamInfo<Door32Spelling>& info) {
                           // File names hold a dot and line ends hold control characters, neither
                           // of which GoogleTest allows in a test name, hence the pass through
                           // ParamName.
                           return ParamName(std::string(info.param.fileName) + info.param.lineEnd);
                         });

TEST_F(DropFileTest, Door32SysNotFound) {
  // This replaces the path set by the fixture. The message must show it with forward slashes and
  // with the file name in capitals.
  session.dropFilePath = "c:\\bbs\\node1\\";
  ExpectFatal(Run(ReadDoor32Sys), "ERROR: c:/bbs/node1/DOOR32.SYS not found!");
}

TEST_F(DropFileTest, Door32SysReadError) {
  WriteDropFile("door32.sys", With(kDoor32, {{8, "fifty"}}));
  ExpectFatal(Run(ReadDoor32Sys), "ERROR reading from file: bbs/node1/DOOR32.SYS!");
}

}  // namespace
