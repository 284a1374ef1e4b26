/*
 * Owns one descriptor and wraps the system calls on it, carrying short reads and writes on and
 * repeating them, and the wait for the lock, when a signal interrupts. Reads and writes name their
 * offset and leave the file position alone, so callers keep track of where they are.
 */
#include "wall/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace wall {

// fd_ is declared before error_ and so is initialised first; the other order would test fd_ before
// the open has set it.
PosixFile::PosixFile(const std::string& path, int flags, mode_t mode)
    : fd_(open(path.c_str(), flags | O_CLOEXEC, mode)), error_(fd_ < 0 ? errno : 0) {}

PosixFile::~PosixFile() {
  // Closing also drops the process's fcntl locks on the file, so the lock of LockFirstByte ends
  // here at the latest.
  if (fd_ >= 0) close(fd_);
}

PosixFile::PosixFile(PosixFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
  }
  return *this;
}

int64_t PosixFile::Size() const {
  struct stat status {};
  if (fstat(fd_, &status) != 0) return -1;
  return status.st_size;
}

std::string PosixFile::ReadAt(int64_t offset, std::size_t count) const {
  std::string bytes(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = pread(fd_, bytes.data() + done, count - done, offset + done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  // Drops the zero bytes that no read filled, so that the length tells the caller how much was
  // there.
  bytes.resize(done);
  return bytes;
}

bool PosixFile::WriteAt(int64_t offset, const std::string& bytes) const {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = pwrite(fd_, bytes.data() + done, bytes.size() - done, offset + done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

void PosixFile::StartFlush() const {
  // A hint: an error of the write-back is told by the flush that follows.
  [[maybe_unused]] const int started = sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool PosixFile::Flush() const {
  return fdatasync(fd_) == 0;
}

bool PosixFile::LockFirstByte() const {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  while (fcntl(fd_, F_SETLKW, &lock) != 0)
    if (errno != EINTR) return false;
  return true;
}

std::string FileProblem(const std::string& path, int number) {
  return path + ": " + std::strerror(number);
}

}  // namespace wall
