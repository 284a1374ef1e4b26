#include "host/line/line_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <utility>

#include "e2e/door_process.h"
#include "host/line/line_device.h"

namespace host {
namespace {

class LockDirectory : public ::testing::Test {
 protected:
  std::string Content(const std::string& name) const { return dir.Read(name); }
  std::string directory() const { return dir.path().string(); }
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
    EXPECT_EQ(Content("LCK..pts_7"), Pid(getpid()));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "LCK..pts_7"));
}

TEST_F(LockDirectory, HeldByALiveProcessIsLineBusy) {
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

// Another user of the lock directory plants something under the name of our temporary file.
enum class Planted { kLinkToAFile, kFifo };

void PrintTo(const std::pair<const char*, Planted>& c, std::ostream* os) {
  *os << c.first;
}

class PlantedTemporary : public LockDirectory,
                         public ::testing::WithParamInterface<std::pair<const char*, Planted>> {
 protected:
  std::filesystem::path Temporary() const {
    return dir.path() / ("LCK..ttyS4.tmp" + std::to_string(getpid()));
  }
};

// The temporary file is created afresh: a link there is not followed, so its target keeps its
// content; a FIFO there is not opened, so the door neither hangs at the open nor writes into it.
TEST_P(PlantedTemporary, IsNeitherFollowedNorOpened) {
  const std::filesystem::path victim = dir.path() / "victim";
  dir.Write("victim", "the victim's own\n");
  int fifoReader = -1;
  if (GetParam().second == Planted::kLinkToAFile) {
    std::filesystem::create_symlink(victim, Temporary());
  } else {
    ASSERT_EQ(mkfifo(Temporary().c_str(), 0666), 0);
    // Held open, so that a door that opened the FIFO would write into it rather than hang.
    fifoReader = open(Temporary().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  {
    LineLock lock("/dev/ttyS4", directory());
    struct stat status {};
    ASSERT_EQ(lstat((dir.path() / "LCK..ttyS4").c_str(), &status), 0);
    // Read only when it is a file: a FIFO taken for the lock would block the read.
    if (S_ISREG(status.st_mode))
      EXPECT_EQ(Content("LCK..ttyS4"), Pid(getpid()));
    else
      ADD_FAILURE() << "the lock is no file of its own";
  }
  EXPECT_EQ(Content("victim"), "the victim's own\n");
  if (fifoReader >= 0) {
    char byte;
    EXPECT_LE(read(fifoReader, &byte, 1), 0);
    close(fifoReader);
  }
}

INSTANTIATE_TEST_SUITE_P(Plants, PlantedTemporary,
                         ::testing::Values(std::pair{"LinkToAFile", Planted::kLinkToAFile},
                                           std::pair{"Fifo", Planted::kFifo}),
                         [](const auto& info) { return std::string(info.param.first); });

TEST(LockFile, NoLockDirectoryTakesNothing) {
  LineLock lock("/dev/ttyS3", "/nonexistent/lock");
  EXPECT_EQ(lock.path(), "");
}

}  // namespace
}  // namespace host
