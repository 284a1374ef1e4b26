/*
 * Takes a real rlogin client, in a tmux terminal of 80 by 25, through one whole post, waiting for
 * the door's prompts before it answers them.
 */
#include "e2e/rlogin_client.h"

#include <gtest/gtest.h>

#include "e2e/board_steps.h"
#include "e2e/tmux_session.h"

namespace e2e {

void PostWithTheRloginClient(const std::string& directory, int port) {
  TmuxSession caller(
      directory, "TERM=ansi rlogin -l '[e2e]Night Owl' -p " + std::to_string(port) + " 127.0.0.1",
      80, 25);
  // A failed ASSERT leaves only this function, so the calling test still runs its own checks.
  ASSERT_TRUE(caller.WaitForScreen("Enter a Scrivlet? (Y/", kStepMs)) << caller.Screen();
  caller.Text("y");
  ASSERT_TRUE(caller.WaitForScreen("Begin your 2 line Scrivlet", kStepMs)) << caller.Screen();
  caller.Text("Hello from the e2e test");
  caller.Keys("Enter");
  caller.Text("Second line here");
  caller.Keys("Enter");
  ASSERT_TRUE(caller.WaitForScreen("Do you wish to save this Scrivlet? (", kStepMs))
      << caller.Screen();
  caller.Text("y");
  EXPECT_EQ(caller.WaitForEnd(kStepMs), 0) << caller.Screen();
}

}  // namespace e2e
