#include "pc/file_release.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include "support/door_test.h"

namespace {

namespace fs = std::filesystem;

class ClosingFileTest : public DoorTest {
 protected:
  // A file open here only, locked through that descriptor; another name leads to it.
  int LockedFile() const {
    WriteFile("old.dat", "old");
    fs::create_hard_link(workDir / "old.dat", workDir / "kept.dat");
    const int fd = open((workDir / "old.dat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) flock(fd, LOCK_EX);
    return fd;
  }
  // Whether the lock is free again: every process has closed the descriptor it went with.
  bool LockFree() const {
    const int fd = open((workDir / "kept.dat").c_str(), O_RDONLY | O_CLOEXEC);
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
  }
};

// The door lets its own copy go as soon as the closer's parent has started, so the closer's is
// the last; once the wait is over, the file is closed everywhere.
TEST_F(ClosingFileTest, TheDoorLetsGoAtOnceAndNoProcessHoldsTheFileOnceTheWaitIsOver) {
  const int fd = LockedFile();
  ASSERT_GE(fd, 0);
  {
    pc::ClosingFile closing(fd);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "the door still holds the file";
    pc::ClosingFile handedOn = std::move(closing);
  }
  pc::WaitForBackgroundCloses();
  EXPECT_TRUE(LockFree());
}

}  // namespace
