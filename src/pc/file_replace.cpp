#include "pc/file_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "pc/dos_files.h"

namespace pc {

namespace {

std::string Directory(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

// A file shared through a symbolic link (one post file for several node directories) is
// replaced, and locked, where it really is; the link stays.
std::string RealTarget(const std::string& dosName) {
  const std::string path = ResolveDosPath(dosName);
  char real[PATH_MAX];
  return realpath(path.c_str(), real) ? std::string(real) : path;
}

// The lock file stands beside the real file, under the DOS name with ".lck" whatever the case
// the file was found in, so every node finds the same lock.
std::string LockPath(const std::string& dosName) {
  const std::string name = dosName.substr(dosName.find_last_of("\\/") + 1);
  return ResolveDosPath(Directory(RealTarget(dosName)) + name + ".lck");
}

int WaitForLock(int fd) {
  while (flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return -1;
  return 0;
}

// The data and then the directory entry reach the disk before the rename is trusted.
bool FlushToDisk(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags);
  if (fd < 0) return false;
  const bool flushed = fsync(fd) == 0;
  return close(fd) == 0 && flushed;
}

}  // namespace

FileReplacement::FileReplacement(const std::string& dosName) {
  lockFd_ = open(LockPath(dosName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lockFd_ < 0 || WaitForLock(lockFd_) != 0) {
    Fail(DosErrorFromErrno(errno, DosAccess::kWrite));
    return;
  }
  // Resolved under the lock: the node before may just have created the file.
  targetPath_ = RealTarget(dosName);
  struct stat target {};
  targetExists_ = stat(targetPath_.c_str(), &target) == 0;
  targetMode_ = target.st_mode & 07777;
  newPath_ = targetPath_ + ".new";
  const int fd = open(newPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    Fail(DosErrorFromErrno(errno, DosAccess::kWrite));
    return;
  }
  const bool moded = !targetExists_ || fchmod(fd, targetMode_) == 0;
  if (close(fd) != 0 || !moded) Fail(dos_error::kDiskWrite);
}

FileReplacement::~FileReplacement() {
  if (!committed_ && !newPath_.empty()) unlink(newPath_.c_str());
  if (lockFd_ >= 0) close(lockFd_);  // releases the lock
}

int FileReplacement::Commit() {
  if (error_ != 0) return error_;
  if (!FlushToDisk(newPath_, O_WRONLY | O_CLOEXEC)) return Fail(dos_error::kDiskWrite);
  if (rename(newPath_.c_str(), targetPath_.c_str()) != 0) return Fail(dos_error::kDiskWrite);
  committed_ = true;
  if (!FlushToDisk(Directory(targetPath_), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    return Fail(dos_error::kDiskWrite);
  return 0;
}

int FileReplacement::Fail(int errorNumber) {
  if (error_ == 0) error_ = errorNumber;
  return error_;
}

}  // namespace pc
