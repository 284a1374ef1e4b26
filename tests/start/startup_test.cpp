/*
 * Takes DoorInit through a whole start on the simulated PC: configuration, drop file or local
 * logon, serial port, then status line. Run gives std::nullopt when the start-up returns and the
 * exit code when the program halts, in which case the exit procedure has run too. Results are read
 * from the shared session and com, from the machine's chips and screen, and from the bytes the
 * peer received. The fixture prepares a working COM2 caller, so a test changes only its own part
 * before Run.
 */
#include "start/startup.h"

#include <gtest/gtest.h>

#include "app/program_state.h"
#include "door/session.h"
#include "input/session_clock.h"
#include "serial/com_port.h"
#include "support/door_sys_file.h"
#include "support/door_test.h"
#include "terminal/output.h"

namespace {

// DOOR.SYS of a caller on COM2 at 19200 with 30 minutes and ANSI.
std::string DoorSys() {
  return DoorSysFile({{1, "COM2:"},
                      {2, "19200"},
                      {4, "1"},
                      {10, "Ada Lovelace"},
                      {15, "50"},
                      {19, "30"},
                      {20, "GR"}});
}

class StartupTest : public DoorTest {
 protected:
  StartupTest() {
    host.SetTimeOfDay(21, 15, 42, 730);
    WriteFile("DOOR.SYS", DoorSys());
    Config("0");
  }
  void Config(const std::string& lockedRate) {
    WriteFile("door.cfg",
              "GAP\r\n" + workDir.string() + "\r\nSysop\r\nBoard\r\n" + lockedRate + "\r\n");
    machine.dos.commandLine = {"door.cfg"};
  }
  // The peers are counted from 0, so COM2 is number 1.
  TestPeer& com2() { return peers[1]; }
};

TEST_F(StartupTest, OpensThePortAtTheConnectRateAndDrawsTheStatusLine) {
  EXPECT_EQ(Run(DoorInit), std::nullopt);
  EXPECT_TRUE(com.open);
  EXPECT_EQ(com.basePort, 0x2F8);
  // The UART divides 115200 by this value: 115200 / 19200 = 6. The line control value 0x03 below
  // is eight data bits, no parity and one stop bit.
  EXPECT_EQ(machine.Com(2).divisor(), 6);
  EXPECT_EQ(machine.Com(2).lineControl(), 0x03);
  EXPECT_EQ(session.firstName, "Ada");
  EXPECT_EQ(session.startHour, 21);
  EXPECT_EQ(session.startMinute, 15);
  EXPECT_EQ(session.startSecond, 42);
  EXPECT_FALSE(machine.screen.snowCheck);
  // The window ends at row 23, so scrolling board text cannot move the status line on rows 24 and
  // 25.
  EXPECT_EQ(machine.screen.windowTop(), 1);
  EXPECT_EQ(machine.screen.windowBottom(), 23);
  EXPECT_EQ(Row(24).substr(0, 14), " Ada Lovelace ");
  EXPECT_EQ(Row(25).substr(51, 7), "(19200)");
  EXPECT_EQ(com2().received, "") << "nothing reaches the caller during start-up";
}

// The port runs at the locked rate, 115200 / 38400 = 3, while the session keeps the caller's
// 19200. The message about the lock was on the screen before the clear, so rows 1 to 23 have to be
// empty.
TEST_F(StartupTest, LockedRateWinsAndItsLineIsWipedByTheClear) {
  Config("38400");
  EXPECT_EQ(Run(DoorInit), std::nullopt);
  EXPECT_EQ(machine.Com(2).divisor(), 3);
  EXPECT_EQ(session.baudRate, 19200);
  for (int row = 1; row <= 23; ++row)
    EXPECT_EQ(Row(row), "") << row;
}

TEST_F(StartupTest, SecondWordIsTheInterruptLine) {
  machine.dos.commandLine = {"door.cfg", "5"};
  machine.WireComIrq(2, 5);
  EXPECT_EQ(Run(DoorInit), std::nullopt);
  EXPECT_EQ(session.irqOverride, 5);
  EXPECT_EQ(machine.cpu.vectors[0x0D], ComReceiveInterrupt);
  EXPECT_EQ(machine.pics.master.mask(), 0xB8 & ~0x20);
}

TEST_F(StartupTest, InterruptLineOutOfRangeEndsAfterTheDropFileWithThePortClosed) {
  for (const char* word : {"16", "-1", "65541"}) {
    SCOPED_TRACE(word);
    ResetProgramState();
    machine.dos.commandLine = {"door.cfg", word};
    machine.screen.Reset();
    // Vector 0x0B is 8 + 3, the usual line of COM2. It has to be unchanged after a refused start.
    const pc::InterruptHandler before = machine.cpu.vectors[0x0B];
    EXPECT_EQ(Run(DoorInit), 0) << word;
    EXPECT_EQ(session.userName, "Ada Lovelace") << "the drop file was read first";
    EXPECT_FALSE(com.open);
    EXPECT_EQ(machine.cpu.vectors[0x0B], before);
    EXPECT_EQ(machine.screen.bells(), 2);
    EXPECT_EQ(host.sysopMessages.back(), "\xFE ERROR: Invalid Nonstandard IRQ!");
    // The halt ended this run, so the flag is lowered by hand before the next pass starts the
    // program again.
    machine.exiting = false;
  }
}

// Mode 7 is the monochrome text mode, whose screen memory is at segment 0xB000.
TEST_F(StartupTest, MonochromeDisplayUsesItsSegment) {
  machine.dos.videoMode = 7;
  Run(DoorInit);
  EXPECT_EQ(session.videoSegment, 0xB000);
}

TEST_F(StartupTest, MultitaskerIsFoundFirst) {
  machine.dos.windowsProbeAl = 3;
  Run(DoorInit);
  EXPECT_EQ(session.multitasker, 2);
}

// Halt runs the exit procedure, which sends the colour reset as its last bytes before the port
// closes. Only rows 24 and 25 are cleared, so the board's text stays, and the cursor is left on
// row 24 in grey on black, attribute 7.
TEST_F(StartupTest, ExitClosesThePortResetsTheCallerAndClearsOnlyTheStatusRows) {
  EXPECT_EQ(Run([] {
              DoorInit();
              DoorSetColor(14, 1);
              DoorWrite("board text");
              pc::Halt(0);
            }),
            0);
  EXPECT_TRUE(com2().received.ends_with("board text\x1B[0;37;40m"));
  EXPECT_FALSE(com.open);
  EXPECT_NE(machine.cpu.vectors[0x0B], ComReceiveInterrupt);
  EXPECT_TRUE(com2().dtr) << "DTR stays up for the board";
  EXPECT_EQ(Row(1), "board text");
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(Row(25), "");
  EXPECT_EQ(machine.screen.cursorRow(), 24);
  EXPECT_EQ(machine.screen.cursorColumn(), 1);
  EXPECT_EQ(machine.screen.localAttr, 7);
}

// The start fails before the port is opened, so the exit procedure has to work without one and
// send nothing.
TEST_F(StartupTest, DropFileErrorRunsTheExitProcedureWithoutAPort) {
  WriteFile("door.cfg", "GAP\r\n/nonexistent/node9\r\n");
  EXPECT_EQ(Run(DoorInit), 0);
  EXPECT_EQ(host.sysopMessages.back(), "\xFE ERROR: /nonexistent/node9/DOOR.SYS not found!");
  EXPECT_FALSE(com.open);
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(com2().received, "");
}

// The empty first answer is not taken as a name. The word /l is not a number, so it leaves the
// interrupt override at 0.
TEST_F(StartupTest, LocalLogonAsksForANameAndOpensNothing) {
  machine.dos.commandLine = {"door.cfg", "/l"};
  PressKeys("\rGrace Hopper\r");
  EXPECT_EQ(Run(DoorInit), std::nullopt);
  EXPECT_EQ(session.userName, "Grace Hopper");
  EXPECT_EQ(session.firstName, "Grace");
  EXPECT_EQ(session.baudRate, 0);
  EXPECT_EQ(session.irqOverride, 0);
  EXPECT_FALSE(com.open);
  EXPECT_EQ(Row(25).substr(51, 7), "(LOCAL)");
}

TEST_F(StartupTest, TimeSpentInTheLocalLogonIsNotCounted) {
  machine.dos.commandLine = {"door.cfg", "/L"};
  // The name arrives after three simulated minutes. The start time is taken after the logon, 21:18
  // and not 21:15, so the caller still has the full 60 minutes.
  host.After(3 * 60'000, [this] { PressKeys("Grace Hopper\r"); });
  EXPECT_EQ(Run(DoorInit), std::nullopt);
  EXPECT_EQ(session.startHour, 21);
  EXPECT_EQ(session.startMinute, 18);
  EXPECT_EQ(MinutesUsed(), 0);
  EXPECT_EQ(TimeLeft(), 60);
  EXPECT_NE(Row(24).find("Time On  :   0"), std::string::npos) << Row(24);
  EXPECT_NE(Row(25).find("Time Left : 60"), std::string::npos) << Row(25);
}

// The first name is the text before the first blank, so a leading blank leaves it empty.
TEST_F(StartupTest, FirstNameOfANameWithoutBlankOrWithALeadingBlank) {
  for (auto [name, first] :
       std::vector<std::pair<std::string, std::string>>{{"Zed", "Zed"}, {" Lead", ""}}) {
    ResetProgramState();
    std::string text = DoorSys();
    text.replace(text.find("Ada Lovelace"), 12, name);
    WriteFile("DOOR.SYS", text);
    Run(DoorInit);
    EXPECT_EQ(session.firstName, first) << name;
    // A start that returns leaves the port open, since no exit procedure has run, so it is closed
    // before the next pass resets the program's state.
    ComClose();
  }
}

}  // namespace
