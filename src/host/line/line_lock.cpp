#include "host/line/line_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/line/line_error.h"
#include "host/system/file_content.h"

namespace host {

namespace {

// The process that holds a lock file, 0 when the file says none that could be running.
pid_t LockHolder(const std::string& path) {
  const std::string content = FileContent(path);
  char* end = nullptr;
  errno = 0;
  const long pid = std::strtol(content.c_str(), &end, 10);
  if (end == content.c_str() || errno == ERANGE || pid <= 0) return 0;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM ? static_cast<pid_t>(pid) : 0;
}

// The lock directory is everyone's: the temporary file is created afresh, never through a link
// and never held up at the open by a FIFO planted under its name.
constexpr int kTemporaryFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// Whatever stands under the name (left by an earlier process of our pid, or planted) is removed
// first: a link goes, not what it points to.
int CreateTemporary(const std::string& temporary) {
  const int fd = open(temporary.c_str(), kTemporaryFlags, 0644);
  if (fd >= 0 || errno != EEXIST || unlink(temporary.c_str()) != 0) return fd;
  return open(temporary.c_str(), kTemporaryFlags, 0644);
}

// The file as the others write it, made whole under another name and then linked in place,
// so that nobody reads a half-written one. failedFile: the file an error concerns.
bool LinkLockFile(const std::string& path, int& error, std::string& failedFile) {
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  const int fd = CreateTemporary(temporary);
  if (fd < 0) {
    error = errno;
    failedFile = temporary;
    return false;
  }
  char content[16];
  const int size = std::snprintf(content, sizeof content, "%10d\n", static_cast<int>(getpid()));
  const bool written = write(fd, content, static_cast<std::size_t>(size)) == size;
  close(fd);
  const bool linked = written && link(temporary.c_str(), path.c_str()) == 0;
  error = written ? errno : EIO;
  failedFile = written ? path : temporary;
  unlink(temporary.c_str());
  return linked;
}

}  // namespace

std::string LockFileName(const std::string& devicePath) {
  std::error_code ignored;
  std::string name = std::filesystem::weakly_canonical(devicePath, ignored).string();
  if (name.empty()) name = devicePath;
  if (name.rfind("/dev/", 0) == 0) name.erase(0, 5);
  while (!name.empty() && name.front() == '/')
    name.erase(0, 1);
  for (char& ch : name)
    if (ch == '/') ch = '_';
  return "LCK.." + name;
}

LineLock::LineLock(const std::string& devicePath, const std::string& directory) {
  struct stat status {};
  if (stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return;
  path_ = directory + "/" + LockFileName(devicePath);
  // Once more after a stale lock is cleared away.
  for (int attempt = 0; attempt < 2; ++attempt)
    if (TryTake(devicePath)) return;
  throw LineError("line busy: " + devicePath + " is locked (" + path_ + ")");
}

bool LineLock::TryTake(const std::string& devicePath) {
  int error = 0;
  std::string failedFile;
  if (LinkLockFile(path_, error, failedFile)) return true;
  if (error != EEXIST || failedFile != path_)
    throw LineError("cannot lock " + devicePath + ": " + failedFile + ": " + std::strerror(error));
  if (const pid_t holder = LockHolder(path_); holder != 0)
    throw LineError("line busy: " + devicePath + " is in use by process " + std::to_string(holder) +
                    " (" + path_ + ")");
  unlink(path_.c_str());
  return false;
}

LineLock::~LineLock() {
  if (!path_.empty()) unlink(path_.c_str());
}

}  // namespace host
