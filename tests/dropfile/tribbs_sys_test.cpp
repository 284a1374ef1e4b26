/*
 * Checks how ReadTribbsSys fills the global session from a text file of 19 lines, one value each.
 * The cases use the constant list kTribbs whole, with lines replaced or without its last line, and
 * check the session once the reader has returned. The fatal endings, a malformed number and an
 * absent file, have tests of their own.
 */
#include "dropfile/tribbs_sys.h"

#include "dropfile/drop_file_test.h"

namespace {

const std::vector<std::string> kTribbs = {
    "1",     "John Smith", "SECRET", "50",    "N", "Y", "45", "217-555-1234", "Springfield, IL",
    "0",     "3",          "2",      "38400", "N", "N", "Y",  "The Board",    "Sysop",
    "Johnny"};

class TribbsCases : public ReaderCases {};

TEST_P(TribbsCases, Reads) {
  ExpectReads("TRIBBS.SYS", ReadTribbsSys);
}

INSTANTIATE_TEST_SUITE_P(TribbsSys, TribbsCases,
                         ::testing::Values(ReaderCase{"WellFormed", kTribbs,
                                                      [] {
                                                        EXPECT_EQ(session.userName, "John Smith");
                                                        EXPECT_EQ(session.securityLevel, 50);
                                                        EXPECT_TRUE(session.ansiEnabled);
                                                        EXPECT_EQ(session.minutesLeft, 45);
                                                        EXPECT_EQ(session.nodeNumber, 3);
                                                        EXPECT_EQ(session.comPort, 2);
                                                        EXPECT_EQ(session.baudRate, 38400);
                                                        EXPECT_TRUE(session.errorCorrecting);
                                                        EXPECT_EQ(session.userAlias, "Johnny");
                                                        EXPECT_EQ(session.userLocation, "");
                                                      }},
                                           ReaderCase{"LowerCaseY",
                                                      With(kTribbs, {{6, "y"}, {16, "y"}}),
                                                      [] {
                                                        // Only a capital "Y" means yes.
                                                        EXPECT_FALSE(session.ansiEnabled);
                                                        EXPECT_FALSE(session.errorCorrecting);
                                                      }},
                                           ReaderCase{"EighteenLines", FirstLines(kTribbs, 18),
                                                      [] {
                                                        EXPECT_EQ(session.userAlias, "");
                                                        EXPECT_EQ(session.userName, "John Smith");
                                                      }}),
                         ReaderCaseName);

TEST_F(DropFileTest, TribbsReadError) {
  // "38.4k" begins with digits, but the whole line must be a number, so this is a read error.
  WriteDropFile("tribbs.sys", With(kTribbs, {{13, "38.4k"}}));
  ExpectFatal(Run(ReadTribbsSys), "ERROR reading from file: bbs/node1/TRIBBS.SYS!");
}

TEST_F(DropFileTest, TribbsNotFound) {
  ExpectFatal(Run(ReadTribbsSys), "ERROR: bbs/node1/TRIBBS.SYS not found!");
}

}  // namespace
