/*
 * Tests the lock file LineLock keeps while a line is in use: it holds our process id, goes away
 * with the object, bars the line while another owner lives and is replaced when that owner is
 * gone. The fixture gives its tests a scratch directory to lock in.
 */
#include "host/line_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "e2e/door_process.h"
#include "host/line_device.h"

namespace host {
namespace {

class LockDirectory : public ::testing::Test {
 protected:
  std::string Content(const std::string& name) const { return dir.Read(name); }
  std::string directory() const { return dir.path().string(); }
  // The id is text, right-aligned in ten columns with a newline after it, so 1234 is written
  // behind six blanks.
  static std::string Pid(pid_t pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
  }
  e2e::ScratchDir dir;
};

TEST_F(LockDirectory, HoldsOurPidWhileTakenAndGoesWithTheLock) {
  {
    LineLock lock("/dev/pts/7", directory());
    // The file name drops /dev/ and turns the remaining slash into an underscore, so pts/7 becomes
    // pts_7.
    EXPECT_EQ(Content("LCK..pts_7"), Pid(getpid()));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "LCK..pts_7"));
}

TEST_F(LockDirectory, HeldByALiveProcessIsLineBusy) {
  // The parent is a live process other than this one, so its lock must be respected and left
  // unchanged.
  dir.Write("LCK..ttyS1", Pid(getppid()));
  try {
    LineLock lock("/dev/ttyS1", directory());
    FAIL() << "taken";
  } catch (const LineError& error) {
    EXPECT_NE(std::string(error.what()).find("line busy: /dev/ttyS1"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(Content("LCK..ttyS1"), Pid(getppid()));
}

pid_t GonePid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  // Until it is reaped the child remains a zombie whose id still counts as existing.
  waitpid(child, nullptr, 0);
  return child;
}

// A door killed while it held the line left its lock behind: the next one takes it over.
TEST_F(LockDirectory, LeftByAGoneProcessOrUnreadableIsTakenOver) {
  for (const std::string& stale : {Pid(GonePid()), std::string("garbage\n")}) {
    SCOPED_TRACE(stale);
    dir.Write("LCK..ttyS2", stale);
    LineLock lock("/dev/ttyS2", directory());
    EXPECT_EQ(Content("LCK..ttyS2"), Pid(getpid()));
  }
}

TEST(LockFile, NoLockDirectoryTakesNothing) {
  LineLock lock("/dev/ttyS3", "/nonexistent/lock");
  EXPECT_EQ(lock.path(), "");
}

}  // namespace
}  // namespace host
