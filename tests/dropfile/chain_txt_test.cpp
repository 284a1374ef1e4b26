/*
 * Checks how ReadChainTxt turns the lines of CHAIN.TXT into fields of the global session, and
 * which lines end the door instead. The reading cases start from one good list of lines, replace
 * some by number, write the file, run the reader and then compare session fields. Lines that must
 * fail have a parameterised suite of their own, which expects the fatal message instead of a
 * return.
 */
#include "dropfile/chain_txt.h"

#include "dropfile/drop_file_test.h"
#include "support/param_name.h"

namespace {

// The cases address these lines by number, counted from 1: 11 is the security level, 14 the ANSI
// flag, 16 the seconds left, 20 the rate and 21 the port. An entry added or removed in the middle
// shifts what every later number replaces.
const std::vector<std::string> kChain = {"1",
                                         "JOHNNY",
                                         "John Smith",
                                         "",
                                         "30",
                                         "M",
                                         "0",
                                         "01/01/94",
                                         "80",
                                         "25",
                                         "50",
                                         "0",
                                         "0",
                                         "1",
                                         "1",
                                         "3600",
                                         "C:\\WWIV\\GFILES\\",
                                         "C:\\WWIV\\DATA\\",
                                         "NODE1.LOG",
                                         "2400",
                                         "2",
                                         "The Board",
                                         "Sysop"};

// A suite of its own ties the case table below to this reader. With TEST_P on ReaderCases itself,
// the tables of the other formats would run through ReadChainTxt as well.
class ChainCases : public ReaderCases {};

TEST_P(ChainCases, Reads) {
  // The name is written in lower case while the reader's messages say CHAIN.TXT, so each case also
  // depends on the file being found without regard to case.
  ExpectReads("chain.txt", ReadChainTxt);
}

ReaderCase Seconds(const char* name, const char* line, int16_t minutes) {
  // The check runs long after this function has returned, so it must hold its own copy of minutes;
  // a reference would dangle.
  return {name, With(kChain, {{16, line}}), [minutes] { EXPECT_EQ(session.minutesLeft, minutes); }};
}

INSTANTIATE_TEST_SUITE_P(
    ChainTxt, ChainCases,
    ::testing::Values(ReaderCase{"WellFormed", kChain,
                                 [] {
                                   EXPECT_EQ(session.userAlias, "JOHNNY");
                                   EXPECT_EQ(session.userName, "John Smith");
                                   EXPECT_EQ(session.securityLevel, 50);
                                   EXPECT_TRUE(session.ansiEnabled);
                                   EXPECT_EQ(session.minutesLeft, 60);
                                   EXPECT_EQ(session.baudRate, 2400);
                                   EXPECT_EQ(session.comPort, 2);
                                   EXPECT_EQ(session.nodeNumber, 1);
                                   EXPECT_FALSE(session.errorCorrecting);
                                   EXPECT_EQ(session.userLocation, "");
                                 }},
                      Seconds("Seconds90", "90", 1), Seconds("Seconds0", "0", 0),
                      Seconds("Seconds59", "59", 0), Seconds("SecondsBeyond16Bits", "40000", 666),
                      Seconds("MinutesCapped", "2000000000", 32767),
                      Seconds("DecimalFraction", "    3540.00", 59),
                      Seconds("DecimalFractionOneDigit", "119.9", 1),
                      ReaderCase{"Port0KeepsTheRate", With(kChain, {{21, "0"}}),
                                 [] {
                                   EXPECT_EQ(session.comPort, 0);
                                   // Only the rate line decides the rate here: port 0 leaves 2400
                                   // in place, while the text "KB" in the next case gives 0.
                                   EXPECT_EQ(session.baudRate, 2400);
                                 }},
                      ReaderCase{"LocalKeyboardRate", With(kChain, {{20, "KB"}, {21, "0"}}),
                                 [] { EXPECT_EQ(session.baudRate, 0); }},
                      ReaderCase{"AnsiOnlyForOne", With(kChain, {{14, "0"}}),
                                 [] { EXPECT_FALSE(session.ansiEnabled); }}),
    ReaderCaseName);

class ChainReadErrors : public DropFileTest,
                        public ::testing::WithParamInterface<std::pair<int, std::string>> {};

TEST_P(ChainReadErrors, EndWithTheMessage) {
  WriteDropFile("CHAIN.TXT", With(kChain, {{GetParam().first, GetParam().second}}));
  ExpectFatal(Run(ReadChainTxt), "ERROR reading from file: bbs/node1/CHAIN.TXT!");
}

// A decimal fraction needs digits on both sides of a single point and no sign, so "3540." and ".5"
// fail where "119.9" reads as 1 minute. "KB" is accepted only in capitals and as the whole line.
INSTANTIATE_TEST_SUITE_P(ChainTxt, ChainReadErrors,
                         ::testing::Values(std::pair<int, std::string>{16, "3540."},
                                           std::pair<int, std::string>{16, ".5"},
                                           std::pair<int, std::string>{16, "35.40.0"},
                                           std::pair<int, std::string>{16, "-3540.00"},
                                           std::pair<int, std::string>{20, "kb"},
                                           std::pair<int, std::string>{20, "KBD"},
                                           std::pair<int, std::string>{11, "high"}),
                         [](const ::testing::TestParamInfo<std::pair<int, std::string>>& info) {
                           return "Line" + std::to_string(info.param.first) +
                                  ParamName(info.param.second);
                         });

TEST_F(DropFileTest, ChainNotFound) {
  ExpectFatal(Run(ReadChainTxt), "ERROR: bbs/node1/CHAIN.TXT not found!");
}

}  // namespace
