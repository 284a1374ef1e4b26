/*
 * Feeds ReadCallinfoBbs variations of one well-formed CALLINFO.BBS and checks the session fields
 * it fills. Callinfo builds the 35 lines, With replaces some of them and FirstLines cuts the file
 * short. A line that cannot be read and a missing file both have to end the program with a
 * message.
 */
#include "dropfile/callinfo_bbs.h"

#include "dropfile/drop_file_test.h"

namespace {

std::vector<std::string> Callinfo() {
  // Indexes here start at 0, while With counts lines from 1: {6, "Color"} replaces lines[5]. Lines
  // not set below hold "0".
  std::vector<std::string> lines(35, "0");
  lines[0] = "John Smith";
  lines[1] = "3";  // 9600
  lines[2] = "Springfield, IL";
  lines[3] = "50";
  lines[4] = "45";
  lines[5] = "COLOR";
  lines[16] = "217-555-1234";
  lines[28] = "COM2";
  lines[32] = "Normal Connection";
  lines[34] = "4";
  return lines;
}

class CallinfoCases : public ReaderCases {};

TEST_P(CallinfoCases, Reads) {
  ExpectReads("CALLINFO.BBS", ReadCallinfoBbs);
}

ReaderCase Rate(const char* name, const char* code, int32_t rate) {
  // The rate is captured by value because the check runs long after this function has returned.
  return {name, With(Callinfo(), {{2, code}}), [rate] { EXPECT_EQ(session.baudRate, rate); }};
}

// The rate code must match exactly: "1" is 300, but "1 ", "x" and an empty line fall back to 2400,
// as code 0 does. Codes 5 and 9 give 0. COLOR has to be in capitals to turn ANSI on.
INSTANTIATE_TEST_SUITE_P(
    CallinfoBbs, CallinfoCases,
    ::testing::Values(ReaderCase{"WellFormed", Callinfo(),
                                 [] {
                                   EXPECT_EQ(session.userName, "John Smith");
                                   EXPECT_EQ(session.userAlias, "John Smith");
                                   EXPECT_EQ(session.baudRate, 9600);
                                   EXPECT_EQ(session.userLocation, "Springfield, IL");
                                   EXPECT_EQ(session.securityLevel, 50);
                                   EXPECT_EQ(session.minutesLeft, 45);
                                   EXPECT_TRUE(session.ansiEnabled);
                                   EXPECT_EQ(session.userPhone, "217-555-1234");
                                   EXPECT_EQ(session.comPort, 2);
                                   EXPECT_FALSE(session.errorCorrecting);
                                   EXPECT_EQ(session.nodeNumber, 4);
                                 }},
                      Rate("Code0", "0", 2400), Rate("Code1", "1", 300), Rate("Code2", "2", 1200),
                      Rate("Code4", "4", 19200), Rate("Code5", "5", 0), Rate("Code6", "6", 38400),
                      Rate("Code7", "7", 38400), Rate("Code9", "9", 0), Rate("Empty", "", 2400),
                      Rate("Letter", "x", 2400), Rate("OneThenBlank", "1 ", 2400),
                      ReaderCase{"MixedCaseColor", With(Callinfo(), {{6, "Color"}}),
                                 [] { EXPECT_FALSE(session.ansiEnabled); }},
                      ReaderCase{"ErrorCorrectingLink", With(Callinfo(), {{33, "MNP/V42bis"}}),
                                 [] { EXPECT_TRUE(session.errorCorrecting); }},
                      ReaderCase{"ShortFile", FirstLines(Callinfo(), 20),
                                 [] {
                                   EXPECT_TRUE(session.errorCorrecting);
                                   EXPECT_EQ(session.comPort, 0);
                                   EXPECT_EQ(session.nodeNumber, 0);
                                 }}),
    ReaderCaseName);

TEST_F(DropFileTest, CallinfoReadError) {
  WriteDropFile("callinfo.bbs", With(Callinfo(), {{4, "fifty"}}));
  ExpectFatal(Run(ReadCallinfoBbs), "ERROR reading from file: bbs/node1/CALLINFO.BBS!");
}

TEST_F(DropFileTest, CallinfoNotFound) {
  ExpectFatal(Run(ReadCallinfoBbs), "ERROR: bbs/node1/CALLINFO.BBS not found!");
}

}  // namespace
