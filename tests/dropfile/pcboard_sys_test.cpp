/*
 * Checks how ReadPcboardSys turns two binary files with fields at fixed offsets, PCBOARD.SYS and
 * USERS, into the global session. A PcboardFixture holds a good pair of files as strings; a test
 * may alter them, Read writes both to the node's directory and runs the reader, and the session or
 * the fatal message is then compared. PCBOARD.SYS gives the number of the USERS record to read, so
 * some cases change nothing but that number.
 */
#include "dropfile/pcboard_sys.h"
#include "dropfile/drop_file.h"

#include <cstring>
#include <functional>

#include "dropfile/drop_file_test.h"

namespace {

struct PcboardFixture {
  // Blank-filled, so a text shorter than its field, such as the name at 84, is followed by blanks
  // that the reader has to drop.
  std::string pcboard = std::string(128, ' ');
  std::string users = std::string(800, ' ');  // two records

  PcboardFixture() {
    Put(pcboard, 10, "1");
    Put(pcboard, 11, "Y");
    Put(pcboard, 18, "2400 ");
    Record(1);
    Put(pcboard, 84, "JOHN SMITH");
    pcboard[109] = 45;  // minutes, little-endian
    pcboard[110] = 0;
    pcboard[111] = 3;
    Put(pcboard, 125, "2");
    Put(users, 25, "SPRINGFIELD, IL");
    Put(users, 61, "217-555-1234");
    users[107] = 50;
    // Records are 400 bytes, so record n starts at (n - 1) * 400 and the second one's location is
    // at 425.
    Put(users, 400 + 25, "SECOND RECORD");
    // Where char is signed this byte is -1, yet the level must be read as 255.
    users[400 + 107] = static_cast<char>(255);
  }
  // Records count from 1 and the low byte comes first: 32769 is 0x8001 and is stored as 0x01,
  // 0x80.
  void Record(uint16_t number) {
    pcboard[23] = static_cast<char>(number & 0xFF);
    pcboard[24] = static_cast<char>(number >> 8);
  }
  // Overwrites in place, so the length stays the same as long as the text ends within the string;
  // the record offsets depend on that.
  static void Put(std::string& bytes, std::size_t offset, const std::string& text) {
    bytes.replace(offset, text.size(), text);
  }
};

class PcboardTest : public DropFileTest {
 protected:
  std::optional<int> Read(const PcboardFixture& files) {
    WriteFile("bbs/node1/PCBOARD.SYS", files.pcboard);
    WriteFile("bbs/node1/USERS", files.users);
    return Run(ReadPcboardSys);
  }
  // Both files must be read before a field is stored: the fixture holds port 2 and 45 minutes, so
  // an early write would show against 0 and 60.
  void ExpectNoFieldWritten() {
    EXPECT_EQ(session.userName, "");
    EXPECT_EQ(session.comPort, 0);
    EXPECT_EQ(session.minutesLeft, 60);
    EXPECT_TRUE(session.ansiEnabled);
  }
};

TEST_F(PcboardTest, WellFormed) {
  ExpectReturned(Read(PcboardFixture()));
  EXPECT_EQ(session.comPort, 2);
  EXPECT_TRUE(session.errorCorrecting);
  EXPECT_EQ(session.nodeNumber, 3);
  EXPECT_EQ(session.baudRate, 2400);
  EXPECT_EQ(session.userName, "JOHN SMITH");
  EXPECT_EQ(session.userAlias, "JOHN SMITH");
  EXPECT_EQ(session.userLocation, "SPRINGFIELD, IL");
  EXPECT_TRUE(session.ansiEnabled);
  EXPECT_EQ(session.securityLevel, 50);
  EXPECT_EQ(session.minutesLeft, 45);
  EXPECT_EQ(session.userPhone, "217-555-1234");
}

struct PcboardCase {
  const char* name;
  std::function<void(PcboardFixture&)> change;
  std::function<void()> check;
};
void PrintTo(const PcboardCase& c, std::ostream* os) {
  *os << c.name;
}

class PcboardCases : public PcboardTest, public ::testing::WithParamInterface<PcboardCase> {};

TEST_P(PcboardCases, Reads) {
  PcboardFixture files;
  GetParam().change(files);
  ExpectReturned(Read(files));
  GetParam().check();
}

// The text must be five characters long, as a shorter one leaves the end of the fixture's "2400 "
// in place: "300" would make it "3000 ".
PcboardCase Rate(const char* name, const char* bytes, int32_t rate) {
  return {name, [bytes](PcboardFixture& f) { PcboardFixture::Put(f.pcboard, 18, bytes); },
          [rate] { EXPECT_EQ(session.baudRate, rate); }};
}
// The expected port is the character less '0', so a blank gives 32 - 48 = -16.
PcboardCase Port(const char* name, char byte, int16_t port) {
  return {name, [byte](PcboardFixture& f) { f.pcboard[125] = byte; },
          [port] { EXPECT_EQ(session.comPort, port); }};
}

INSTANTIATE_TEST_SUITE_P(
    PcboardSys, PcboardCases,
    ::testing::Values(
        Rate("RateTrailingBlank", "2400 ", 2400), Rate("RateLeadingBlanks", "  300", 300),
        Rate("RateLocal", "Local", 0), Rate("RateInnerBlank", "96 00", 0), Port("Port0", '0', 0),
        Port("Port2", '2', 2), Port("PortBlank", ' ', -16),
        PcboardCase{"LongerFileReadsFirst128", [](PcboardFixture& f) { f.pcboard += "extra"; },
                    [] { EXPECT_EQ(session.comPort, 2); }},
        PcboardCase{"SecondRecord", [](PcboardFixture& f) { f.Record(2); },
                    [] {
                      EXPECT_EQ(session.userLocation, "SECOND RECORD");
                      EXPECT_EQ(session.securityLevel, 255);
                    }},
        PcboardCase{
            "BlankName",
            [](PcboardFixture& f) { PcboardFixture::Put(f.pcboard, 84, std::string(25, ' ')); },
            [] {
              EXPECT_EQ(session.userName, "");
              EXPECT_EQ(session.userAlias, "");
            }},
        // Whole fields between bytes that belong to none.
        PcboardCase{"PhoneOfThirteenBytes",
                    [](PcboardFixture& f) { PcboardFixture::Put(f.users, 60, "#+1 2175551234#"); },
                    [] { EXPECT_EQ(session.userPhone, "+1 2175551234"); }},
        PcboardCase{"LocationOfTwentyFourBytes",
                    [](PcboardFixture& f) {
                      // Bytes 24 and 49 become '#', so a field read from one byte too early or one
                      // byte too long would show it.
                      PcboardFixture::Put(f.users, 24, "#SPRINGFIELD, ILLINOIS 62#");
                    },
                    [] { EXPECT_EQ(session.userLocation, "SPRINGFIELD, ILLINOIS 62"); }},
        PcboardCase{"LowerCaseY", [](PcboardFixture& f) { f.pcboard[11] = 'y'; },
                    [] { EXPECT_FALSE(session.ansiEnabled); }},
        PcboardCase{"ErrorCorrectingIsOne", [](PcboardFixture& f) { f.pcboard[10] = 'Y'; },
                    [] { EXPECT_FALSE(session.errorCorrecting); }},
        PcboardCase{"NegativeMinutes",
                    [](PcboardFixture& f) {
                      // 0xFFFF is -1 as a signed 16-bit number but 65535 as an unsigned one.
                      f.pcboard[109] = static_cast<char>(0xFF);
                      f.pcboard[110] = static_cast<char>(0xFF);
                    },
                    [] { EXPECT_EQ(session.minutesLeft, -1); }}),
    [](const auto& info) { return info.param.name; });

// 127 bytes still hold the port at 125, the last field the fixture sets, so it is the length alone
// that makes the read fail.
TEST_F(PcboardTest, ShortPcboardSysIsItsReadError) {
  PcboardFixture files;
  files.pcboard.resize(127);
  ExpectFatal(Read(files), "ERROR reading from file: bbs/node1/PCBOARD.SYS!");
  ExpectNoFieldWritten();
}

class PcboardBadRecord : public PcboardTest, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(PcboardBadRecord, IsTheUsersReadError) {
  PcboardFixture files;
  files.Record(GetParam());
  ExpectFatal(Read(files), "ERROR reading from file: bbs/node1/USERS!");
  ExpectNoFieldWritten();
}

// 0, one past the last full record, and numbers that are negative in 16 bits.
INSTANTIATE_TEST_SUITE_P(PcboardSys, PcboardBadRecord, ::testing::Values(0, 3, 32769, 65535),
                         [](const ::testing::TestParamInfo<uint16_t>& info) {
                           return "Record" + std::to_string(info.param);
                         });

// The second record lacks only its last byte, far behind the level at 507, and must still be
// refused.
TEST_F(PcboardTest, PartialLastRecordIsAReadError) {
  PcboardFixture files;
  files.users.resize(799);
  files.Record(2);
  ExpectFatal(Read(files), "ERROR reading from file: bbs/node1/USERS!");
}

TEST_F(PcboardTest, PcboardSysNotFound) {
  WriteFile("bbs/node1/USERS", PcboardFixture().users);
  ExpectFatal(Run(ReadPcboardSys), "ERROR: bbs/node1/PCBOARD.SYS not found!");
}

// The lower-case pcboard.sys is found, so the error is about USERS, and the copy one directory up
// must not be taken instead.
TEST_F(PcboardTest, UsersNotFoundEvenWhenElsewhere) {
  WriteFile("bbs/node1/pcboard.sys", PcboardFixture().pcboard);
  WriteFile("bbs/USERS", PcboardFixture().users);
  ExpectFatal(Run(ReadPcboardSys), "ERROR: bbs/node1/USERS not found!");
}

TEST_F(PcboardTest, OpenErrorMessages) {
  ExpectFatal(Run([] { DropFileOpenError("USERS"); }), "ERROR opening file:  bbs/node1/USERS!");
}

}  // namespace
