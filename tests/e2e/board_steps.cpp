/*
 * Shared steps for end-to-end tests: a caller goes through the board and saves a post, over a
 * connection or another descriptor.
 */
#include "e2e/board_steps.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "e2e/tmux_session.h"

namespace e2e {

// Each answer is sent only after its question has been seen, so no key arrives before the door
// asks for it.
void GoThroughTheBoard(Transcript& seen, const CallerEnd& caller) {
  ASSERT_TRUE(seen.WaitFor(" v3.0", kStepMs)) << seen.text();
  ASSERT_TRUE(seen.WaitFor("Ada Lovelace", kStepMs)) << seen.text();
  ASSERT_TRUE(seen.WaitFor("Grace Hopper", kStepMs)) << seen.text();
  ASSERT_TRUE(seen.WaitFor("Enter a Scrivlet? (Y/", kStepMs)) << seen.text();
  Send(caller.fd, "y");
  ASSERT_TRUE(seen.WaitFor("Begin your 2 line Scrivlet", kStepMs)) << seen.text();
  Send(caller.fd, "Hello from the e2e test" + caller.enter + "Second line here" + caller.enter);
  ASSERT_TRUE(seen.WaitFor("Do you wish to save this Scrivlet? (", kStepMs)) << seen.text();
  Send(caller.fd, "y");
}

void DialAndPost(TmuxSession& terminal, const ScratchDir& dir, int port) {
  const int caller = ConnectTo(port);
  ASSERT_GE(caller, 0);
  Transcript seen(caller);
  GoThroughTheBoard(seen, {caller});
  EXPECT_EQ(terminal.WaitForEnd(), 0) << terminal.Screen();
  // Read only after the session has ended, when the post must be in the file.
  EXPECT_EQ(dir.Read("scriv.dat"), kOldPosts + kNewPost);
  close(caller);
}

// The slave can be opened only after grantpt and unlockpt; the caller must close the returned
// master.
int OpenPtyMaster(std::string& slavePath) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  grantpt(master);
  unlockpt(master);
  slavePath = ptsname(master);
  return master;
}

std::string LocalLogonCommand() {
  return std::string(SCRIVLET_BINARY) + " door.cfg /L";
}

}  // namespace e2e
