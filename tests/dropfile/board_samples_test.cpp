// The sample drop files of the sysop's guide, as each board on Linux writes DOOR32.SYS, read as
// the door reads them.
#include <filesystem>

#include "dropfile/door32_sys.h"
#include "dropfile/drop_file_test.h"
#include "start/config.h"

namespace {

struct BoardSample {
  const char* board;
  const char* fileName;
  // The value -1 is accepted as it stands, as the enigma sample shows.
  int32_t lineHandle;
  int32_t baudRate;
  const char* userName;
  const char* userAlias;
  int16_t securityLevel;
  int16_t minutesLeft;
  int16_t nodeNumber;
};
void PrintTo(const BoardSample& c, std::ostream* os) {
  *os << c.board;
}

class BoardSamples : public DropFileTest, public ::testing::WithParamInterface<BoardSample> {
 protected:
  std::filesystem::path Sample() const {
    // The source directory is set at build time, so the samples are found from any working
    // directory.
    return std::filesystem::path(SCRIVLET_SOURCE_DIR) / "examples" / "boards" / GetParam().board;
  }
};

TEST_P(BoardSamples, ReadAsTheBoardMeantThem) {
  const BoardSample& sample = GetParam();
  // The copy keeps the sample's own spelling, so the reader must find both DOOR32.SYS and
  // door32.sys.
  std::filesystem::copy_file(Sample() / sample.fileName,
                             workDir / "bbs" / "node1" / sample.fileName);
  ExpectReturned(Run(ReadDoor32Sys));
  // Port 1 is expected for all four samples, even the one whose line handle is -1.
  EXPECT_EQ(session.comPort, 1);
  EXPECT_EQ(session.lineHandle, sample.lineHandle);
  EXPECT_EQ(session.baudRate, sample.baudRate);
  EXPECT_EQ(session.userName, sample.userName);
  EXPECT_EQ(session.userAlias, sample.userAlias);
  EXPECT_EQ(session.securityLevel, sample.securityLevel);
  EXPECT_EQ(session.minutesLeft, sample.minutesLeft);
  EXPECT_EQ(session.nodeNumber, sample.nodeNumber);
  EXPECT_TRUE(session.ansiEnabled);
}

// The configuration beside each sample names the board type that reads it.
TEST_P(BoardSamples, ConfigurationSelectsTheReader) {
  std::filesystem::copy_file(Sample() / "door.cfg", workDir / "door.cfg");
  machine.dos.commandLine = {"door.cfg"};
  const std::optional<int> exitCode = Run(ReadDoorConfig);
  // Checked after Run has ended with 0: the board type is chosen before the missing directory
  // stops the program, so it can still be read here.
  EXPECT_EQ(boardTypeChosen.keyword, "DOOR32");
  EXPECT_EQ(exitCode, std::optional<int>(0));  // the board's own directory is not here
}

// The alias column differs from the user name in every sample, so a reader that mixed up the two
// lines would fail.
INSTANTIATE_TEST_SUITE_P(
    Guide, BoardSamples,
    ::testing::Values(
        BoardSample{"synchronet", "DOOR32.SYS", 9, 38400, "Ethan Calloway", "Night Owl", 50, 45, 3},
        BoardSample{"mystic", "DOOR32.SYS", 5, 38400, "Mira Lindqvist", "Mira", 30, 60, 2},
        BoardSample{"enigma", "door32.sys", -1, 115200, "Jonas Weber", "jweber", 10, 546, 1},
        BoardSample{"wwiv", "door32.sys", 7, 38400, "Rosa Alvarez", "Rosa", 20, 45, 4}),
    [](const auto& info) { return std::string(info.param.board); });

}  // namespace
