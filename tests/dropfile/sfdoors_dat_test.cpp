/*
 * Checks how ReadSfdoorsDat fills the global session from a text file with one value a line.
 * Sfdoors() builds a good file of 24 lines; a case takes that list whole, changed or cut short,
 * and pairs it with a check on the session. Two plain tests cover the fatal endings: a malformed
 * number and no file at all.
 */
#include "dropfile/sfdoors_dat.h"

#include "dropfile/drop_file_test.h"

namespace {

// Indexes here start at 0 while With counts lines from 1, so {6, "0"} replaces lines[5], the port.
std::vector<std::string> Sfdoors() {
  std::vector<std::string> lines(24, "FALSE");
  lines[0] = "12";
  lines[1] = "John Smith";
  lines[4] = "2400";
  lines[5] = "1";
  lines[6] = "45";
  lines[9] = "TRUE";
  lines[10] = "50";
  lines[20] = "TRUE";
  lines[23] = "2";
  return lines;
}

class SfdoorsCases : public ReaderCases {};

TEST_P(SfdoorsCases, Reads) {
  ExpectReads("SFDOORS.DAT", ReadSfdoorsDat);
}

INSTANTIATE_TEST_SUITE_P(
    SfdoorsDat, SfdoorsCases,
    ::testing::Values(ReaderCase{"WellFormed", Sfdoors(),
                                 [] {
                                   EXPECT_EQ(session.userName, "John Smith");
                                   EXPECT_EQ(session.userAlias, "John Smith");
                                   EXPECT_EQ(session.baudRate, 2400);
                                   EXPECT_EQ(session.comPort, 1);
                                   EXPECT_EQ(session.minutesLeft, 45);
                                   EXPECT_TRUE(session.ansiEnabled);
                                   EXPECT_EQ(session.securityLevel, 50);
                                   EXPECT_TRUE(session.errorCorrecting);
                                   EXPECT_EQ(session.nodeNumber, 2);
                                   // No line of the list holds a place, so the location is empty.
                                   EXPECT_EQ(session.userLocation, "");
                                 }},
                      ReaderCase{"Port0KeepsTheRate", With(Sfdoors(), {{6, "0"}}),
                                 [] {
                                   EXPECT_EQ(session.comPort, 0);
                                   EXPECT_EQ(session.baudRate, 2400);
                                 }},
                      ReaderCase{"Port3", With(Sfdoors(), {{6, "3"}}),
                                 [] { EXPECT_EQ(session.comPort, 3); }},
                      ReaderCase{"MixedCaseTrue", With(Sfdoors(), {{10, "True"}, {21, "true"}}),
                                 [] {
                                   // Only "TRUE" in capitals counts as set.
                                   EXPECT_FALSE(session.ansiEnabled);
                                   EXPECT_FALSE(session.errorCorrecting);
                                 }},
                      ReaderCase{"TwoLines", FirstLines(Sfdoors(), 2),
                                 [] {
                                   EXPECT_EQ(session.userName, "John Smith");
                                   EXPECT_EQ(session.baudRate, 0);
                                   EXPECT_EQ(session.nodeNumber, 0);
                                   EXPECT_FALSE(session.ansiEnabled);
                                 }}),
    ReaderCaseName);

TEST_F(DropFileTest, SfdoorsReadError) {
  // Letters after the digits make the rate an error; it is not read as 2400. The file is found by
  // its lower-case name, while the message has the name in capitals.
  WriteDropFile("sfdoors.dat", With(Sfdoors(), {{5, "2400BPS"}}));
  ExpectFatal(Run(ReadSfdoorsDat), "ERROR reading from file: bbs/node1/SFDOORS.DAT!");
}

TEST_F(DropFileTest, SfdoorsNotFound) {
  ExpectFatal(Run(ReadSfdoorsDat), "ERROR: bbs/node1/SFDOORS.DAT not found!");
}

}  // namespace
