#pragma once
// A file descriptor of the wall's own files, closed when it ends, and whole reads and writes
// at an offset.
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace wall {

class PosixFile {
 public:
  PosixFile() = default;
  PosixFile(const std::string& path, int flags, mode_t mode = 0644);
  ~PosixFile();
  PosixFile(PosixFile&& other) noexcept;
  PosixFile& operator=(PosixFile&& other) noexcept;
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  int error() const { return error_; }  // errno of the open, 0 when it opened
  // The file's size, -1 when it cannot be told.
  int64_t Size() const;
  // Up to count bytes at offset; fewer at the file's end, none on an error.
  std::string ReadAt(int64_t offset, std::size_t count) const;
  // False (errno set) unless every byte was written.
  bool WriteAt(int64_t offset, const std::string& bytes) const;
  // Starts writing the file's changed pages to disk and returns at once, so that the flushes of
  // several files that follow wait for writes that are under way together.
  void StartFlush() const;
  // Waits until the file's data and size are on disk; false (errno set) on an error, such as a
  // write the disk refused after the write call had taken it.
  bool Flush() const;
  // Waits for the exclusive lock on byte 0, the lock of JAM's writers; false on an error.
  bool LockFirstByte() const;

 private:
  int fd_ = -1;
  int error_ = 0;
};

// What went wrong with a file, for the sysop's message: its path and the text of errno.
std::string FileProblem(const std::string& path, int number);

}  // namespace wall
