/*
 * Runs ScrivletMain from command line to exit code with a simulated caller on the serial port. The
 * fixture writes door.sys and door.cfg; a test queues the caller's keys with Send, or schedules
 * events with host.After, before the program starts. The post file stays in the working directory
 * between runs, so a post saved in one run can be looked for in the next.
 */
#include "app/program.h"

#include <gtest/gtest.h>

#include "app/board_test.h"
#include "app/program_state.h"
#include "support/door_sys_file.h"

namespace {

// The whole program, from the command line to the exit code, with a caller on COM1.
class ProgramTest : public BoardTest {
 protected:
  ProgramTest() {
    const std::string doorSys = DoorSysFile({{1, "COM1:"},
                                             {2, "38400"},
                                             {4, "1"},
                                             {10, "Ada Lovelace"},
                                             {15, "10"},
                                             {19, "45"},
                                             {20, "GR"}});
    WriteFile("node/door.sys", doorSys);
    WriteFile("door.cfg", "GAP\r\n" + (workDir / "node").string() + "\r\nSysop\r\nBoard\r\n0\r\n");
  }
  std::optional<int> RunProgram() {
    // A second run in the same process must start from fresh state, without the exit flag and the
    // output of the run before. Keys queued earlier with Send are kept.
    ResetProgramState();
    machine.dos.commandLine = {"door.cfg"};
    machine.exiting = false;
    peer().received.clear();
    return Run(ScrivletMain);
  }
};

TEST_F(ProgramTest, ACallerLeavesAPostAndFindsItAtTheNextRun) {
  // The first y enters a post, each CR ends one of its two lines, and the last y saves it.
  peer().Send("yHello board\rSecond line\ry");
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(ReadFile("scriv.dat"), PostLines("Ada Lovelace", "Hello board", "Second line"));
  const std::string first = WithoutAnsi(peer().received);
  EXPECT_NE(first.find("v3.0"), std::string::npos);
  EXPECT_NE(first.find(" Enter a Scrivlet? (Y/N) Y"), std::string::npos);
  EXPECT_NE(first.find(" Do you wish to save this Scrivlet? (Y/N) Y"), std::string::npos);
  EXPECT_FALSE(com.open) << "the exit procedure closed the port";
  EXPECT_EQ(Row(24), "");

  peer().Send("n");
  EXPECT_EQ(RunProgram(), 0);
  const std::string second = WithoutAnsi(peer().received);
  EXPECT_NE(second.find("From: Ada Lovelace"), std::string::npos);
  EXPECT_NE(second.find("Hello board\r\nSecond line\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile("scriv.dat"), PostLines("Ada Lovelace", "Hello board", "Second line"));
}

TEST_F(ProgramTest, TheStatusLineNamesTheProgramAfterTheTitle) {
  peer().Send("n");
  EXPECT_EQ(Run([&] {
              machine.dos.commandLine = {"door.cfg"};
              ScrivletMain();
            }),
            0);
  EXPECT_EQ(session.programName, "Scrivlet 3.0");
}

TEST_F(ProgramTest, ACallerWhoHangsUpLeavesThePostFileAsItWas) {
  WriteFile("scriv.dat", Posts(1, 2));
  peer().Send("yhalf a post\r");
  // The carrier drops after the first line and before a second one is finished, so the
  // half-entered post must not reach the file.
  host.After(60'000, [&] { peer().carrier = false; });
  host.After(61'000, [&] { peer().Send("x"); });
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(ReadFile("scriv.dat"), Posts(1, 2));
  EXPECT_NE(WithoutAnsi(peer().received).find("Loss of Carrier Detected!  Returning to BBS!"),
            std::string::npos);
}

TEST_F(ProgramTest, ABadSettingsNumberEndsWith106AfterTheExitProcedure) {
  WriteFile("svcfg.cfg", "10\r\n9\r\nten\r\n");
  WriteFile("scriv.dat", Posts(1, 1));
  EXPECT_EQ(RunProgram(), 106);
  // The settings are read before the board is shown, so no post goes out.
  EXPECT_EQ(WithoutAnsi(peer().received).find("Poster 1"), std::string::npos);
  EXPECT_FALSE(com.open);
  EXPECT_EQ(host.sysopMessages.size(), 1u);
}

TEST_F(ProgramTest, F9DuringTheBoardEndsWithTheStatusRowsClearedAndTheVectorBack) {
  WriteFile("scriv.dat", Posts(1, 3));
  // 0x0C is the vector of IRQ 4, which COM1 uses; a handler left there would outlive the program.
  const pc::InterruptHandler before = machine.cpu.vectors[0x0C];
  // Nobody answers the pause after the third post, so the program is still running when F9
  // arrives.
  host.After(5'000, [&] { PressExtended(pc::scan::kF9); });
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(machine.cpu.vectors[0x0C], before);
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(Row(25), "");
  std::string shown;
  for (int row = 1; row <= 23; ++row)
    shown += Row(row) + "\n";
  EXPECT_NE(shown.find("Poster 3"), std::string::npos) << "the door's text stays on screen";
}

}  // namespace
