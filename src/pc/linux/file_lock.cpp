#include "pc/linux/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "pc/dos_files.h"
#include "pc/linux/file_ownership.h"

namespace pc {

namespace {

// Never through a link, and never held up by a FIFO planted under the name.
constexpr int kLockFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

int CreateLockFile(const std::string& path, const struct stat* guarded) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kLockFlags, 0666);
  if (fd < 0) return fd;
  if (guarded)
    TakeOwnershipOf(fd, *guarded);
  else
    TakeDirectoryGroup(fd, path);
  return fd;
}

int OpenLockFile(const std::string& path, const struct stat* guarded) {
  const int created = CreateLockFile(path, guarded);
  if (created >= 0 || errno != EEXIST) return created;
  const int fd = open(path.c_str(), O_RDWR | kLockFlags);
  // A lock is taken on a descriptor for reading as well: a user who may not write the lock
  // file still takes turns.
  if (fd < 0 && errno == EACCES) return open(path.c_str(), O_RDONLY | kLockFlags);
  return fd;
}

int LockErrorFromErrno(int error) {
  // A link where the lock file should be is refused, not followed.
  if (error == ELOOP) return dos_error::kAccessDenied;
  // The lock file is created where it is missing: only its directory can be.
  if (error == ENOENT) return dos_error::kPathNotFound;
  return DosErrorFromErrno(error, DosAccess::kWrite);
}

}  // namespace

FileLock::FileLock(const std::string& path, const struct stat* guarded) {
  fd_ = OpenLockFile(path, guarded);
  if (fd_ < 0) {
    error_ = LockErrorFromErrno(errno);
    return;
  }
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      error_ = DosErrorFromErrno(errno, DosAccess::kWrite);
      return;
    }
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace pc
