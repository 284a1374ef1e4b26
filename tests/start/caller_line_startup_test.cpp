// What the start-up tells the caller's line of a Linux board's hand-over and of the caller.
#include <gtest/gtest.h>

#include "door/session.h"
#include "start/startup.h"
#include "support/door_test.h"

namespace {

// The constructor writes only door.cfg, so a test that needs a drop file must call Door32 before
// it runs DoorInit.
class CallerLineStartup : public DoorTest {
 protected:
  // The locked rate on the fifth line is 0, and so is the rate on the third line that Door32
  // writes, yet the port is expected to open at 38400.
  CallerLineStartup() {
    WriteFile("door.cfg", "DOOR32\r\n" + workDir.string() + "\r\nSysop\r\nBoard\r\n0\r\n");
    machine.dos.commandLine = {"door.cfg"};
  }
  void Door32(const std::string& commType, const std::string& handle,
              const std::string& emulation) {
    WriteFile("DOOR32.SYS", commType + "\n" + handle +
                                "\n0\nBoard\n1\nAda Lovelace\nAda\n50\n30\n" + emulation + "\n1\n");
  }
};

TEST_F(CallerLineStartup, HandsTheDescriptorToComOneBeforeItOpens) {
  Door32("1", "7", "1");
  EXPECT_EQ(Run(DoorInit), std::nullopt);
  ASSERT_EQ(peer().handovers.size(), 1u);
  EXPECT_EQ(peer().handovers[0].descriptor, 7);
  EXPECT_TRUE(peer().handovers[0].serial);
  EXPECT_EQ(peer().opens, 1);
  EXPECT_EQ(peer().rate, 38400u);
  // Then, port open, the line may ask an ANSI caller's terminal before the first screen.
  EXPECT_EQ(peer().learnedWhileOpen, std::vector<bool>{true});
}

TEST_F(CallerLineStartup, NoDescriptorIsNoHandOver) {
  Door32("0", "-1", "1");
  EXPECT_EQ(Run(DoorInit), std::nullopt);
  EXPECT_TRUE(peer().handovers.empty());
  EXPECT_EQ(peer().opens, 1);
}

TEST_F(CallerLineStartup, CallerWithoutAnsiIsNotAsked) {
  Door32("2", "5", "0");
  EXPECT_EQ(Run(DoorInit), std::nullopt);
  EXPECT_TRUE(peer().learnedWhileOpen.empty());
}

// No DOOR32.SYS exists here, so a normal return also shows that a local logon takes the name from
// the keyboard and does without the drop file.
TEST_F(CallerLineStartup, LocalLogonIsNotAsked) {
  machine.dos.commandLine = {"door.cfg", "/L"};
  PressKeys("Sam\r");
  EXPECT_EQ(Run(DoorInit), std::nullopt);
  EXPECT_TRUE(peer().learnedWhileOpen.empty());
  EXPECT_TRUE(peer().handovers.empty());
}

}  // namespace
