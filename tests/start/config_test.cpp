/*
 * Runs ReadDoorConfig on the fixture's simulated machine, from the command line through door.cfg
 * to the drop file that it names. A successful run gives std::nullopt and leaves its results in
 * the shared session and its messages on the screen; a failed one is checked by its fatal message.
 * Files and command line have to be in place before Run, and a test that repeats the read for the
 * same fields clears the session first. CommandLineIrq is tested apart, by direct calls.
 */
#include "start/config.h"

#include <filesystem>

#include "door/session.h"
#include "dropfile/drop_file_test.h"
#include "support/param_name.h"

namespace {

const std::string kDoorSys = "COM1:\r\n2400\r\n";  // a short DOOR.SYS: port and rate only

// The configuration names the drop-file directory itself, so the fixture's path is not used.
class ConfigTest : public DropFileTest {
 protected:
  void CommandLine(std::vector<std::string> words) { machine.dos.commandLine = std::move(words); }
  // Also replaces the command line with the file name alone, so a test that needs more words calls
  // CommandLine after this, not before.
  void Config(const std::string& content) {
    WriteFile("door.cfg", content);
    CommandLine({"door.cfg"});
  }
};

TEST_F(ConfigTest, NoCommandLine) {
  ExpectFatal(Run(ReadDoorConfig), "ERROR: Config file name not specified on command line!");
}

TEST_F(ConfigTest, UnopenableFileIsNamedAsTyped) {
  CommandLine({"Missing.CFG"});
  ExpectFatal(Run(ReadDoorConfig), "ERROR: Unable to open file 'Missing.CFG'!");
}

// On Linux a directory can be opened for reading and fails only when it is read, so a successful
// open is not enough to accept the file.
TEST_F(ConfigTest, DirectoryAsConfigFileCannotBeOpened) {
  std::filesystem::create_directory(workDir / "cfgdir");
  CommandLine({"cfgdir"});
  ExpectFatal(Run(ReadDoorConfig), "ERROR: Unable to open file 'cfgdir'!");
}

// The device never reaches an end, so a reader that took in the whole file before checking it
// would hang here.
TEST_F(ConfigTest, EndlessDeviceAsConfigFileCannotBeOpened) {
  CommandLine({"/dev/zero"});
  ExpectFatal(Run(ReadDoorConfig), "ERROR: Unable to open file '/dev/zero'!");
}

TEST_F(ConfigTest, Line5NotANumber) {
  Config("GAP\r\nbbs\\node1\r\nSysop\r\nBoard\r\nfast\r\n");
  ExpectFatal(Run(ReadDoorConfig), "Error in configuration file 'door.cfg'!");
}

// The keyword matches in lower case, the DOS path finds the file on the Linux disk, and the sixth
// line has no effect. The locked rate of 19200 is kept beside the caller's 2400 and does not
// replace it.
TEST_F(ConfigTest, WellFormedFileReadsTheDropFileAndShowsTheLockedRate) {
  WriteFile("bbs/node1/DOOR.SYS", kDoorSys);
  Config("gap\r\nbbs\\node1\r\nThe Sysop\r\nThe Board\r\n19200\r\nignored\r\n");
  EXPECT_EQ(Run(ReadDoorConfig), std::nullopt);
  EXPECT_EQ(session.dropFilePath, "bbs\\node1\\");
  EXPECT_EQ(session.sysopName, "The Sysop");
  EXPECT_EQ(session.bbsName, "The Board");
  EXPECT_EQ(session.lockedBaud, 19200);
  EXPECT_EQ(session.comPort, 1);
  EXPECT_EQ(session.baudRate, 2400);
  EXPECT_EQ(Row(1), "\xFE Serial port locked at: 19200");
  EXPECT_EQ(machine.screen.bells(), 0);
}

TEST_F(ConfigTest, UnlockedOrMissingRateWritesNothing) {
  WriteFile("bbs/node1/DOOR.SYS", kDoorSys);
  for (const std::string& config : {std::string("GAP\r\nbbs\\node1\r\nS\r\nB\r\n0\r\n"),
                                    std::string("GAP\r\nbbs\\node1\r\nS\r\nB\r\n")}) {
    SCOPED_TRACE(ParamName(config));
    Config(config);
    EXPECT_EQ(Run(ReadDoorConfig), std::nullopt);
    EXPECT_EQ(session.lockedBaud, 0);
    EXPECT_EQ(Row(1), "");
  }
}

// The last line has no line end and still counts, and the drop file is found although its name on
// disk is in lower case.
TEST_F(ConfigTest, TwoLineFileReadsEmptyTextsAndNoRate) {
  WriteFile("bbs/node1/door.sys", kDoorSys);
  Config("GAP\r\nbbs/node1");
  EXPECT_EQ(Run(ReadDoorConfig), std::nullopt);
  EXPECT_EQ(session.sysopName, "");
  EXPECT_EQ(session.bbsName, "");
  EXPECT_EQ(session.lockedBaud, 0);
  EXPECT_EQ(session.comPort, 1);
}

// The keyword is put in upper case but not trimmed, so the blank stays and shows between the
// quotes of the message.
TEST_F(ConfigTest, KeywordWithTrailingBlankIsInvalid) {
  Config("wwiv \r\nbbs\\node1\r\n");
  ExpectFatal(Run(ReadDoorConfig), "Error in configuration--invalid BBS type 'WWIV '!");
}

struct PathCase {
  std::string line2;
  std::string dropFilePath;
};
void PrintTo(const PathCase& c, std::ostream* os) {
  *os << '"' << c.line2 << '"';
}

class DropFilePaths : public ConfigTest, public ::testing::WithParamInterface<PathCase> {};

// The result of Run is not looked at, because only the stored path matters here.
TEST_P(DropFilePaths, EndInASeparator) {
  WriteFile("bbs/node1/DOOR.SYS", kDoorSys);
  Config("GAP\r\n" + GetParam().line2 + "\r\n");
  Run(ReadDoorConfig);
  EXPECT_EQ(session.dropFilePath, GetParam().dropFilePath);
}

// A backslash is added unless the path already ends in either separator. So "bbs/node1" gets a
// backslash despite its forward slash, "bbs/node1/" stays as it is, and an empty line becomes a
// single backslash.
INSTANTIATE_TEST_SUITE_P(Config, DropFilePaths,
                         ::testing::Values(PathCase{"bbs\\node1", "bbs\\node1\\"},
                                           PathCase{"bbs\\node1\\", "bbs\\node1\\"},
                                           PathCase{"bbs/node1", "bbs/node1\\"},
                                           PathCase{"bbs/node1/", "bbs/node1/"},
                                           PathCase{"", "\\"}),
                         [](const ::testing::TestParamInfo<PathCase>& info) {
                           return ParamName(info.param.line2);
                         });

TEST_F(ConfigTest, AbsoluteLinuxDirectoryWithAndWithoutSlashFindsTheDropFile) {
  WriteFile("bbs/node1/DOOR.SYS", kDoorSys);
  const std::string directory = (workDir / "bbs" / "node1").string();
  for (const std::string& line2 : {directory, directory + "/"}) {
    // Clears the rate read in the first pass; otherwise the second could pass without having read
    // the drop file.
    session = {};
    Config("GAP\r\n" + line2 + "\r\n");
    EXPECT_EQ(Run(ReadDoorConfig), std::nullopt) << line2;
    EXPECT_EQ(session.baudRate, 2400) << line2;
  }
}

class BoardTypes : public ConfigTest,
                   public ::testing::WithParamInterface<std::pair<std::string, std::string>> {};

// Each keyword runs its own reader, seen by the name in its not-found message.
TEST_P(BoardTypes, SelectTheirReader) {
  // No drop file is written, so the reader that was chosen has to fail and name the file it
  // wanted.
  Config(GetParam().first + "\r\nbbs\\node1\r\n");
  ExpectFatal(Run(ReadDoorConfig), "ERROR: bbs/node1/" + GetParam().second + " not found!");
}

INSTANTIATE_TEST_SUITE_P(
    Config, BoardTypes,
    ::testing::Values(std::pair<std::string, std::string>{"GAP", "DOOR.SYS"},
                      std::pair<std::string, std::string>{"pcb", "PCBOARD.SYS"},
                      std::pair<std::string, std::string>{"Sf", "SFDOORS.DAT"},
                      std::pair<std::string, std::string>{"RBBS", "DORINFO1.DEF"},
                      std::pair<std::string, std::string>{"wc", "CALLINFO.BBS"},
                      std::pair<std::string, std::string>{"TriBBS", "TRIBBS.SYS"},
                      std::pair<std::string, std::string>{"WWIV", "CHAIN.TXT"},
                      std::pair<std::string, std::string>{"door32", "DOOR32.SYS"}),
    [](const ::testing::TestParamInfo<std::pair<std::string, std::string>>& info) {
      return ParamName(info.param.first);
    });

// With /l neither the unknown keyword nor the missing directory is an error, because no drop file
// is read. The two empty answers each bring the prompt again, on rows 2 and 3, and the third
// prompt takes the name on row 4. The extra word changes nothing.
TEST_F(ConfigTest, LocalLogonRepeatsThePromptUntilANameIsTyped) {
  Config("NOSUCHBBS\r\nsomewhere\r\nSysop\r\nBoard\r\n19200\r\n");
  CommandLine({"door.cfg", "/l", "extra"});
  PressKeys("\r\rJohn Smith\r");
  EXPECT_EQ(Run(ReadDoorConfig), std::nullopt);
  EXPECT_EQ(session.userName, "John Smith");
  EXPECT_EQ(session.dropFilePath, "somewhere");  // not given a separator
  EXPECT_EQ(session.baudRate, 0);
  EXPECT_EQ(session.comPort, 0);
  EXPECT_EQ(session.minutesLeft, 60);
  EXPECT_EQ(Row(1), "\xFE Local Logon");
  EXPECT_EQ(Row(2), "\xFE Please enter your name:");
  EXPECT_EQ(Row(3), "\xFE Please enter your name:");
  EXPECT_EQ(Row(4), "\xFE Please enter your name: John Smith");
  EXPECT_EQ(Row(5), "");  // no locked-rate line
  EXPECT_EQ(machine.screen.bells(), 0);
}

TEST_F(ConfigTest, LocalLogonStillNeedsAReadableConfigFile) {
  Config("GAP\r\nbbs\r\nS\r\nB\r\nten\r\n");
  CommandLine({"door.cfg", "/L"});
  ExpectFatal(Run(ReadDoorConfig), "Error in configuration file 'door.cfg'!");
}

// Leading blanks and a $ for hexadecimal are accepted, so "$F" is 15. A word that is not wholly a
// number gives 0, as does a missing one. Numbers outside the range, such as -1 and 16, come back
// unchanged, so the caller has to check them.
TEST_F(ConfigTest, CommandLineIrq) {
  for (const auto& [word, irq] : std::vector<std::pair<std::string, int32_t>>{
           {"5", 5}, {"  7", 7}, {"$F", 15}, {"-1", -1}, {"16", 16}, {"/L", 0}, {"5x", 0}}) {
    CommandLine({"door.cfg", word});
    EXPECT_EQ(CommandLineIrq(), irq) << word;
  }
  CommandLine({"door.cfg"});
  EXPECT_EQ(CommandLineIrq(), 0);
}

}  // namespace
