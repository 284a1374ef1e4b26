#include "pc/linux/file_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <utility>

#include "pc/file_release.h"
#include "pc/linux/file_ownership.h"

namespace pc {

namespace {

constexpr int kMostLinksFollowed = 40;  // as the kernel follows, before it reports a loop
constexpr int kNameAttempts = 100;
constexpr const char* kNewFileMark = ".new-";
constexpr std::size_t kSuffixDigits = 8;

// The directory part of a path, empty or ending in "/".
std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) {
  return path.substr(path.find_last_of("\\/") + 1);
}

// Where a path leads through links in its last part, whether or not a file is there yet. None
// when the links go round in a loop.
std::optional<std::string> LinkTarget(std::string path) {
  for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
    std::array<char, PATH_MAX> target;
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return path;  // no link: the file itself, or nothing there yet
    const std::string link(target.data(), static_cast<std::size_t>(length));
    path = link.starts_with('/') ? link : DirectoryOf(path) + link;
  }
  return std::nullopt;
}

// The lock file stands beside the real file, under the DOS name with ".lck" whatever the case
// the file was found in, so every node finds the same lock.
std::string LockPath(const std::string& target, const std::string& dosName) {
  return ResolveDosPath(DirectoryOf(target) + BaseName(dosName) + ".lck");
}

// A new file's name after the mark: the writer's process id, a dash and a random part.
std::string NewFileSuffix() {
  static std::random_device random;
  std::array<char, kSuffixDigits + 1> hex;
  std::snprintf(hex.data(), hex.size(), "%08x", static_cast<unsigned>(random()));
  return std::to_string(getpid()) + "-" + hex.data();
}

// The writer's process id in a new file's suffix, 0 when the suffix is not one of ours.
pid_t WriterOf(const std::string& suffix) {
  const auto dash = suffix.find('-');
  if (dash == 0 || dash == std::string::npos || suffix.size() - dash - 1 != kSuffixDigits) return 0;
  if (suffix.find_first_not_of("0123456789") != dash) return 0;
  if (suffix.find_first_not_of("0123456789abcdef", dash + 1) != std::string::npos) return 0;
  errno = 0;
  const long pid = std::strtol(suffix.c_str(), nullptr, 10);
  return errno == 0 && pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

bool ProcessLives(pid_t pid) {
  return kill(pid, 0) == 0 || errno == EPERM;
}

// A new file is a dead node's when the process named in it is gone and nobody holds the lock its
// writer takes on it (a node whose process ids are not ours may have one of the same number).
// The lock, taken here, is held while the file goes.
void RemoveIfItsWriterIsGone(const std::string& path, pid_t writer) {
  if (ProcessLives(writer)) return;
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(path.c_str());
  close(fd);
}

// New files left by nodes that died while saving.
void RemoveStaleNewFiles(const std::string& target) {
  const std::string prefix = BaseName(target) + kNewFileMark;
  const std::string directory = DirectoryOf(target);
  std::error_code error;
  for (std::filesystem::directory_iterator entry(directory.empty() ? "." : directory, error), end;
       !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    if (const pid_t writer = WriterOf(name.substr(prefix.size())); writer != 0)
      RemoveIfItsWriterIsGone(entry->path().string(), writer);
  }
}

// The data and then the directory entry reach the disk before the rename is trusted.
bool FlushDirectory(const std::string& directory) {
  const int fd =
      open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = fsync(fd) == 0;
  return close(fd) == 0 && flushed;
}

}  // namespace

FileReplacement::FileReplacement(const std::string& dosName) {
  FindTarget(dosName);
  if (error_ != 0) return;
  const std::string lockPath = LockPath(targetPath_, dosName);
  lock_.emplace(lockPath, target_ ? &*target_ : nullptr);
  if (lock_->error() != 0) {
    Fail(lock_->error(), lockPath);
    return;
  }
  // Found again under the lock: the node before may just have created the file.
  FindTarget(dosName);
  if (error_ != 0) return;
  RemoveStaleNewFiles(targetPath_);
  HoldOldFile();
  CreateNewFile();
}

FileReplacement::~FileReplacement() {
  if (oldFd_ >= 0) close(oldFd_);  // not replaced: the old file stands, nothing to free
  if (newFd_ >= 0) close(newFd_);
  if (!committed_ && !newPath_.empty()) unlink(newPath_.c_str());
}

void FileReplacement::FindTarget(const std::string& dosName) {
  const std::string found = ResolveDosPath(dosName);
  const std::optional<std::string> target = LinkTarget(found);
  if (!target) {
    Fail(dos_error::kPathNotFound, found);
    return;
  }
  targetPath_ = *target;
  struct stat status {};
  target_.reset();
  if (stat(targetPath_.c_str(), &status) == 0) target_ = status;
}

// By a descriptor that reads nothing (O_PATH: no read right needed, no device or FIFO opened).
// Where it does not open, the rename frees the old file itself.
void FileReplacement::HoldOldFile() {
  if (target_) oldFd_ = open(targetPath_.c_str(), O_PATH | O_CLOEXEC);
}

// A name of its own beside the old file, created exclusively: nothing planted under a name is
// followed or written.
void FileReplacement::CreateNewFile() {
  std::string path;
  int fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    path = targetPath_ + kNewFileMark + NewFileSuffix();
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    Fail(DosErrorFromErrno(errno, DosAccess::kWrite), path);
    return;
  }
  newFd_ = fd;
  newPath_ = path;
  // Held until the file is closed: a node whose process ids are not ours sees it is in use.
  flock(fd, LOCK_EX | LOCK_NB);
  if (!target_)
    TakeDirectoryGroup(fd, newPath_);
  else if (!TakeOwnershipOf(fd, *target_))
    Fail(dos_error::kDiskWrite, newPath_);
}

DosFile FileReplacement::NewFile() const {
  return DosFile::ForWriting(newFd_ < 0 ? -1 : fcntl(newFd_, F_DUPFD_CLOEXEC, 0));
}

int FileReplacement::Commit() {
  if (error_ != 0) return error_;
  if (fsync(newFd_) != 0) return Fail(DosErrorFromErrno(errno, DosAccess::kWrite), newPath_);
  if (rename(newPath_.c_str(), targetPath_.c_str()) != 0)
    return Fail(DosErrorFromErrno(errno, DosAccess::kWrite), targetPath_);
  committed_ = true;
  const bool flushed = FlushDirectory(DirectoryOf(targetPath_));
  if (oldFd_ >= 0) oldFile_ = ClosingFile(std::exchange(oldFd_, -1));
  if (!flushed) return Fail(dos_error::kDiskWrite, targetPath_);
  return 0;
}

int FileReplacement::Fail(int errorNumber, const std::string& file) {
  if (error_ == 0) {
    error_ = errorNumber;
    failedFile_ = file;
  }
  return error_;
}

}  // namespace pc
