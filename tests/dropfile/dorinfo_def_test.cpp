/*
 * Checks how ReadDorinfoDef fills the global session from DORINFO1.DEF, and which file it takes
 * when the directory holds other numbers. The table replaces lines of one good file and checks the
 * fields. The later tests write one or two numbered files, giving them different security levels
 * where it matters which one was read. Missing files and unreadable numbers must end in the fatal
 * message that names the right file.
 */
#include "dropfile/dorinfo_def.h"

#include "dropfile/drop_file_test.h"

namespace {

// The cases use these positions, counted from 1: 4 port, 5 rate, 7 and 8 the two parts of the
// name, 10 ANSI, 11 security level and 12 minutes.
const std::vector<std::string> kDorinfo = {"THE BOARD",       "SYSOP", "NAME", "COM2",
                                           "2400 BAUD,N,8,1", "0",     "JOHN", "SMITH",
                                           "SPRINGFIELD, IL", "1",     "50",   "45"};

// Binds the table below to this reader alone.
class DorinfoCases : public ReaderCases {};

TEST_P(DorinfoCases, Reads) {
  ExpectReads("DORINFO1.DEF", ReadDorinfoDef);
}

INSTANTIATE_TEST_SUITE_P(
    DorinfoDef, DorinfoCases,
    ::testing::Values(ReaderCase{"WellFormed", kDorinfo,
                                 [] {
                                   EXPECT_EQ(session.comPort, 2);
                                   EXPECT_EQ(session.baudRate, 2400);
                                   EXPECT_EQ(session.userName, "JOHN SMITH");
                                   EXPECT_EQ(session.userAlias, "JOHN SMITH");
                                   EXPECT_EQ(session.userLocation, "SPRINGFIELD, IL");
                                   EXPECT_TRUE(session.ansiEnabled);
                                   EXPECT_EQ(session.securityLevel, 50);
                                   EXPECT_EQ(session.minutesLeft, 45);
                                   EXPECT_EQ(session.nodeNumber, 1);
                                   EXPECT_EQ(session.userPhone, "");
                                   EXPECT_FALSE(session.errorCorrecting);
                                 }},
                      ReaderCase{"LocalSession", With(kDorinfo, {{4, "COM0"}, {5, "0 BAUD"}}),
                                 [] {
                                   EXPECT_EQ(session.comPort, 0);
                                   EXPECT_EQ(session.baudRate, 0);
                                 }},
                      ReaderCase{"EmptySecondName", With(kDorinfo, {{8, ""}}),
                                 [] {
                                   // The blank between the two parts is put in even when the
                                   // second is empty, and it is not trimmed afterwards. When both
                                   // are missing, as in the six-line case, the name is a single
                                   // blank. Two parts of 200 characters would make 401 with the
                                   // blank and are cut to 255.
                                   EXPECT_EQ(session.userName, "JOHN ");
                                   EXPECT_EQ(session.userAlias, "JOHN ");
                                 }},
                      ReaderCase{
                          "LongNameCut",
                          With(kDorinfo, {{7, std::string(200, 'a')}, {8, std::string(200, 'b')}}),
                          [] { EXPECT_EQ(session.userName.size(), 255u); }},
                      ReaderCase{"AnsiZero", With(kDorinfo, {{10, "0"}}),
                                 [] { EXPECT_FALSE(session.ansiEnabled); }},
                      ReaderCase{"AnsiTwo", With(kDorinfo, {{10, "2"}}),
                                 [] { EXPECT_FALSE(session.ansiEnabled); }},
                      ReaderCase{"ShortPortLine", With(kDorinfo, {{4, "3"}}),
                                 [] { EXPECT_EQ(session.comPort, 3); }},
                      ReaderCase{"SixLines", FirstLines(kDorinfo, 6),
                                 [] {
                                   EXPECT_EQ(session.userName, " ");
                                   EXPECT_EQ(session.securityLevel, 0);
                                   EXPECT_EQ(session.minutesLeft, 0);
                                 }}),
    ReaderCaseName);

TEST_F(DropFileTest, DorinfoRateWithLettersIsTheReadError) {
  // The number must end at a blank: "2400 BAUD" reads as 2400, but letters directly after the
  // digits make the whole line unreadable.
  WriteDropFile("dorinfo1.def", With(kDorinfo, {{5, "2400BPS"}}));
  ExpectFatal(Run(ReadDorinfoDef), "ERROR reading from file: bbs/node1/DORINFO1.DEF");
}

TEST_F(DropFileTest, DorinfoNotFound) {
  ExpectFatal(Run(ReadDorinfoDef), "ERROR: bbs/node1/DORINFO1.DEF not found!");
}

TEST_F(DropFileTest, TheOnlyNumberedDorinfoStandsInForNodeOne) {
  // With no DORINFO1.DEF there, a single file of another number is read instead. The 77 proves
  // that its content reached the session.
  WriteDropFile("dorinfo3.def", With(kDorinfo, {{11, "77"}}));
  ExpectReturned(Run(ReadDorinfoDef));
  EXPECT_EQ(session.securityLevel, 77);
}

TEST_F(DropFileTest, NodeOneWinsOverOtherNumberedDorinfos) {
  // The levels 11 and 22 tell the two files apart.
  WriteDropFile("DORINFO1.DEF", With(kDorinfo, {{11, "11"}}));
  WriteDropFile("DORINFO2.DEF", With(kDorinfo, {{11, "22"}}));
  ExpectReturned(Run(ReadDorinfoDef));
  EXPECT_EQ(session.securityLevel, 11);
}

TEST_F(DropFileTest, SeveralNumberedDorinfosWithoutNodeOneAreNotFound) {
  // With two candidates and no number 1 the reader does not choose between them, and the message
  // names DORINFO1.DEF.
  WriteDropFile("DORINFO2.DEF", kDorinfo);
  WriteDropFile("dorinfo3.def", kDorinfo);
  ExpectFatal(Run(ReadDorinfoDef), "ERROR: bbs/node1/DORINFO1.DEF not found!");
}

TEST_F(DropFileTest, NumberedDorinfoErrorsNameTheFileRead) {
  // When another number stands in, the message must name that file, DORINFO4.DEF, and not the
  // DORINFO1.DEF looked for first.
  WriteDropFile("dorinfo4.def", With(kDorinfo, {{11, "high"}}));
  ExpectFatal(Run(ReadDorinfoDef), "ERROR reading from file: bbs/node1/DORINFO4.DEF");
}

}  // namespace
