// Two doors started on one device line: the second finds it busy and leaves the first alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e/board_steps.h"
#include "support/text_count.h"

namespace e2e {
namespace {

TEST_F(RemoteCaller, OnADeviceLineASecondDoorFindsItBusy) {
  std::string slave;
  const int master = OpenPtyMaster(slave);
  // Held open throughout: on Linux, reading a master whose slave side nobody has open fails, which
  // Transcript would take for the end.
  const int holder = open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  options.environment["SCRIVLET_COM1"] = slave;
  auto first = Start();
  Transcript seen(master);
  ASSERT_TRUE(seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen.text();

  int errors[2];
  pipe2(errors, O_CLOEXEC);
  DoorOptions secondOptions = options;
  secondOptions.standardError = errors[1];
  DoorProcess second(secondOptions);
  // With this copy closed, the door holds the only write end, so its exit gives the reader an end
  // of file.
  close(errors[1]);
  EXPECT_EQ(second.Wait(kStepMs), 1);
  Transcript told(errors[0]);
  told.ReadToEnd(100);
  EXPECT_NE(told.text().find("line busy"), std::string::npos) << told.text();
  EXPECT_NE(told.text().find(slave), std::string::npos) << told.text();
  close(errors[0]);

  // The first door must still take a whole post after the second was turned away.
  Send(master, "y");
  ASSERT_TRUE(seen.WaitFor("Begin your 2 line Scrivlet", kStepMs)) << seen.text();
  Send(master, "Hello from the e2e test\rSecond line here\r");
  ASSERT_TRUE(seen.WaitFor("Do you wish to save this Scrivlet? (", kStepMs)) << seen.text();
  Send(master, "y");
  EXPECT_EQ(first->Wait(kStepMs), 0) << Errors();
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts + kNewPost);
  // A second copy would mean that the refused door had written to the caller's line too.
  EXPECT_EQ(Count(seen.text(), " v3.0"), 1) << seen.text();
  close(holder);
  close(master);
}

}  // namespace
}  // namespace e2e
