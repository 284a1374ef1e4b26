#pragma once
// Replacing a file whole, so that no reader ever sees it half written and no failure leaves it
// cut short: the new content is written beside the old file, flushed to disk and renamed over
// it with the old file's mode. An exclusive lock on a lock file beside it ("<name>.lck", never
// the file itself, which the rename replaces) makes the doors of several nodes take turns; a
// second one waits. Readers need no lock.
#include <string>

namespace pc {

class FileReplacement {
 public:
  // Waits for the lock, then finds the file by its DOS name (case-insensitively) and creates the
  // empty new file beside it. error() tells whether that worked.
  explicit FileReplacement(const std::string& dosName);
  // Without a Commit the new file is removed and the old one stands; the lock is released.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  int error() const { return error_; }  // DOS error number, 0 when none
  // Where the new content goes, written and closed by the caller before Commit.
  const std::string& newFileName() const { return newPath_; }
  // Flushes the new file to disk and puts it in the old one's place. A DOS error number, 0 when
  // the file now holds the new content.
  int Commit();

 private:
  int Fail(int errorNumber);
  std::string targetPath_;
  std::string newPath_;
  unsigned targetMode_ = 0;
  bool targetExists_ = false;
  bool committed_ = false;
  int lockFd_ = -1;
  int error_ = 0;
};

}  // namespace pc
