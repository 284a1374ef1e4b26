/*
 * Checks what DropToDos does before, during and after it runs the program that COMSPEC names. A
 * lambda in host.program plays the shell: while the door is suspended it can inspect the screens,
 * change drive and directory, send caller bytes or move the clock. Afterwards the tests look at
 * what the door restored, sent or counted, and at whether it went on or ended.
 */
#include "input/shell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "input/input_fixture.h"
#include "input/key_input.h"
#include "terminal/output.h"

namespace {

class ShellTest : public InputTest {
 protected:
  ShellTest() { machine.dos.environment["COMSPEC"] = "/bin/sh"; }
};

TEST_F(ShellTest, DriveAndDirectoryComeBackAfterTheShellChangedThem) {
  std::filesystem::create_directory(workDir / "games");
  host.program = [&](const std::string&) {
    // DOS numbers drives from 0 for A:, so the door's own drive 2 is C:.
    pc::SelectDrive(0);
    EXPECT_EQ(chdir((workDir / "games").c_str()), 0);
    return true;
  };
  EXPECT_EQ(Run([] { DropToDos(); }), std::nullopt);
  EXPECT_EQ(host.programsRun, std::vector<std::string>{"/bin/sh"});
  EXPECT_EQ(pc::GetCurrentDrive(), 2);
  // The system reports the working directory with symbolic links resolved, so the expected path
  // has to be resolved too.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(workDir));
}

int exitProcedureRuns = 0;

TEST_F(ShellTest, RemovedDirectoryEndsTheProgramWithPathNotFound) {
  const std::filesystem::path doorDir = workDir / "door";
  std::filesystem::create_directory(doorDir);
  std::filesystem::current_path(doorDir);
  exitProcedureRuns = 0;
  pc::AddExitProc([] { ++exitProcedureRuns; });
  host.program = [&](const std::string&) {
    std::filesystem::current_path(workDir);
    std::filesystem::remove(doorDir);
    return true;
  };
  // 3 is the DOS error code for path not found. The door ends because it cannot go back to its
  // directory, but its exit procedures still run.
  EXPECT_EQ(Run([] { DropToDos(); }), 3);
  EXPECT_EQ(exitProcedureRuns, 1);
  ASSERT_EQ(host.sysopMessages.size(), 1u);
  EXPECT_NE(host.sysopMessages[0].find("cannot return to the door's directory"), std::string::npos);
  EXPECT_NE(host.sysopMessages[0].find("door"), std::string::npos);
}

TEST_F(ShellTest, CallerGetsTheNoticeAndOnlyTheSysopTheHint) {
  ConnectCaller(2400, true);
  machine.screen.Window(1, 24, 80, 25);
  machine.screen.Write("status");
  machine.screen.Window(1, 1, 80, 23);
  DoorWrite("some text");
  std::string duringShell;
  host.program = [&](const std::string&) {
    // Taken here, the bytes are exactly those sent before the shell started; the search for the
    // hint after Run covers the return to the door.
    duringShell = peer().TakeReceived();
    EXPECT_EQ(Row(1), "Type EXIT to return to the door.....");
    EXPECT_EQ(machine.screen.AttrAt(1, 1), 7);
    EXPECT_EQ(Row(2), "");
    EXPECT_EQ(Row(24), "status");
    return true;
  };
  Run([] { DropToDos(); });
  EXPECT_EQ(duringShell,
            "some text\x1B[0;1;33;40m\x1B[0;37;40m\r\n\x1B[0;1;33;40m"
            "Your sysop has dropped to DOS.....\x1B[0;37;40m\r\n\x1B[0;1;33;40m");
  EXPECT_EQ(peer().received.find("Type EXIT"), std::string::npos);
}

// The host's environment is read once, when the door first looks for COMSPEC.
TEST_F(ShellTest, TheEnvironmentIsReadAtTheFirstDrop) {
  // Emptied so that the first drop has to call readEnvironment; the second drop uses what was read
  // then.
  machine.dos.environment.clear();
  int reads = 0;
  machine.dos.readEnvironment = [&reads] {
    ++reads;
    return std::map<std::string, std::string>{{"COMSPEC", "/bin/dash"}};
  };
  host.program = [](const std::string&) { return true; };
  EXPECT_EQ(reads, 0);
  Run([] { DropToDos(); });
  Run([] { DropToDos(); });
  EXPECT_EQ(host.programsRun, (std::vector<std::string>{"/bin/dash", "/bin/dash"}));
  EXPECT_EQ(reads, 1);
}

TEST_F(ShellTest, WithoutComspecTheDoorGoesOnSilently) {
  machine.dos.environment.erase("COMSPEC");
  bool ran = false;
  host.program = [&](const std::string&) { return ran = true; };
  DoorWrite("kept");
  EXPECT_EQ(Run([] { DropToDos(); }), std::nullopt);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(host.sysopMessages.empty());
  EXPECT_EQ(Row(1), "kept");
}

TEST_F(ShellTest, CallersBytesDuringTheShellAreReadInOrderAfterIt) {
  ConnectCaller(2400, true);
  const std::string typed = "the caller kept typing while the sysop was away, 0123456789";
  host.program = [&](const std::string&) {
    // The bytes arrive while the door is not reading, so they have to be stored until DoorReadKey
    // takes them out in order.
    peer().Send(typed);
    host.now += 30'000;
    return true;
  };
  std::string read;
  Run([&] {
    DropToDos();
    while (read.size() < typed.size())
      read.push_back(static_cast<char>(DoorReadKey()));
  });
  EXPECT_EQ(read, typed);
}

TEST_F(ShellTest, RuntimeVectorsAreSwappedForTheShellAndTheSerialOneStays) {
  ConnectCaller(2400, true);
  const auto before = machine.cpu.vectors;
  bool swapped = false;
  bool serialKept = false;
  host.program = [&](const std::string&) {
    // 00h, 23h and 24h are the divide error, Ctrl-C and critical error vectors. 0Ch belongs to
    // COM1 and must keep its handler, or bytes that the caller sends during the shell would be
    // lost.
    swapped = machine.cpu.vectors[0x00] != before[0x00] &&
              machine.cpu.vectors[0x23] != before[0x23] &&
              machine.cpu.vectors[0x24] != before[0x24];
    serialKept = machine.cpu.vectors[0x0C] == ComReceiveInterrupt;
    return true;
  };
  Run([] { DropToDos(); });
  EXPECT_TRUE(swapped);
  EXPECT_TRUE(serialKept);
  EXPECT_EQ(machine.cpu.vectors, before);
}

TEST_F(ShellTest, AltDWhileWaitingRunsTheShellAndCountsItsMinutes) {
  host.program = [&](const std::string&) {
    // Ten minutes pass inside the shell. Alt-D is not returned as a key: the same wait goes on to
    // q, with the ten minutes shown as time on.
    host.now += 10 * 60'000;
    return true;
  };
  PressExtended(pc::scan::kAltD);
  PressKeys("q");
  uint8_t key = 0;
  Run([&] { key = DoorReadKey(); });
  EXPECT_EQ(key, 'q');
  EXPECT_EQ(host.programsRun.size(), 1u);
  EXPECT_NE(Row(24).find("Time On  :  10"), std::string::npos);
}

}  // namespace
