#include "host/console/socket_holders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "host/console/console_socket.h"
#include "host/console/run_directory.h"

namespace console {

namespace {

// The run directory's lock while it lives.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::string& directory)
      : fd_(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {
    if (fd_ < 0) return;
    int locked;
    while ((locked = flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    held_ = locked == 0;
  }
  ~DirectoryLock() {
    if (fd_ >= 0) close(fd_);
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

std::string LockFileOf(const std::string& path) {
  return path + ".lock";
}

bool IsSocketFile(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

// Whether a live door holds the name; looked at under the directory lock, so that no door
// claiming it meanwhile finds the look holding it.
bool Held(const std::string& path) {
  const int fd = open(LockFileOf(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

// The socket names that the directory's entries belong to: the socket itself, the name it is
// made under before it listens, and the lock file.
std::set<std::string> NamesInUse(const std::string& directory) {
  std::set<std::string> names;
  DIR* listing = opendir(directory.c_str());
  if (!listing) return names;
  while (const dirent* entry = readdir(listing)) {
    std::string name = entry->d_name;
    for (const std::string& suffix : {std::string(".lock"), std::string(kUnlistenedSuffix)})
      if (name.size() > suffix.size() && name.ends_with(suffix))
        name.erase(name.size() - suffix.size());
    if (IsSocketName(name)) names.insert(name);
  }
  closedir(listing);
  return names;
}

void RemoveName(const std::string& path) {
  for (const std::string& socket : {path, path + kUnlistenedSuffix})
    if (IsSocketFile(socket)) unlink(socket.c_str());
  unlink(LockFileOf(path).c_str());
}

void RemoveGoneNames(const std::string& directory) {
  for (const std::string& name : NamesInUse(directory))
    if (!Held(directory + "/" + name)) RemoveName(directory + "/" + name);
}

}  // namespace

int ClaimName(const std::string& directory, const std::string& path) {
  const DirectoryLock lock(directory);
  if (!lock.held()) return -1;
  RemoveGoneNames(directory);
  const int fd =
      open(LockFileOf(path).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  close(fd);
  errno = EADDRINUSE;
  return -1;
}

void ReleaseName(const std::string& directory, const std::string& path, int lockFd,
                 dev_t socketDevice, ino_t socketInode) {
  const DirectoryLock lock(directory);
  // Only our own socket: whatever took the name since is left alone.
  struct stat status {};
  if (lstat(path.c_str(), &status) == 0 && status.st_dev == socketDevice &&
      status.st_ino == socketInode)
    unlink(path.c_str());
  if (lock.held()) unlink(LockFileOf(path).c_str());
  close(lockFd);
}

bool RemoveGoneDoorsSockets(const std::string& directory) {
  const DirectoryLock lock(directory);
  if (lock.held()) RemoveGoneNames(directory);
  return lock.held();
}

}  // namespace console
