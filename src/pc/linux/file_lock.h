#pragma once
// An exclusive lock that makes the doors of several nodes take turns at changing a file; a second
// one waits. It is taken on a lock file of its own, which is never replaced, is opened without
// following a link, and is created with the guarded file's owner, group and mode, so that every
// user who may change the guarded file may take the lock. Released when the lock ends.
#include <sys/stat.h>

#include <string>

namespace pc {

class FileLock {
 public:
  // Waits for the lock on the lock file at path. guarded: the guarded file's status, null when
  // it does not exist yet.
  FileLock(const std::string& path, const struct stat* guarded);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  int error() const { return error_; }  // DOS error number, 0 when the lock is held

 private:
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace pc
