#pragma once
// Replacing a file whole, so that no reader ever sees it half written and no failure leaves it
// cut short: the new content is written to a file of its own beside the old one, flushed to disk
// and renamed over it with the old file's owner, group and mode. A lock (pc/linux/file_lock.h)
// makes the doors of several nodes take turns. Readers need no lock.
//
// The old file is held open from when it is found under the lock, so that the rename only takes
// its name; its blocks are freed when that descriptor is closed in the background after the
// directory is flushed (pc/file_release.h), not while the caller waits. The closer's start ends
// with the replacement, or later where the caller takes it over.
//
// A file shared through a symbolic link is replaced where the link points, also when nothing is
// there yet; the link stays.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <utility>

#include "pc/dos_files.h"
#include "pc/file_release.h"
#include "pc/linux/file_lock.h"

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
  // The file that the error concerns (the lock file, the new file or the old one).
  const std::string& failedFile() const { return failedFile_; }
  // The new file, for the caller to write and close before Commit, and its name for reports.
  DosFile NewFile() const;
  const std::string& newFileName() const { return newPath_; }
  // Flushes the new file to disk and puts it in the old one's place. A DOS error number, 0 when
  // the file now holds the new content.
  int Commit();
  // The old file on its way to its closer once Commit let it go, for the caller to keep while it
  // does other work; empty before.
  ClosingFile TakeOldFile() { return std::move(oldFile_); }

 private:
  void FindTarget(const std::string& dosName);
  void HoldOldFile();
  void CreateNewFile();
  int Fail(int errorNumber, const std::string& file);

  std::optional<FileLock> lock_;
  std::string targetPath_;
  std::optional<struct stat> target_;  // the old file's status, when there is one
  int oldFd_ = -1;                     // the old file, held until Commit lets it go
  ClosingFile oldFile_;                // then on its way to its closer
  std::string newPath_;
  int newFd_ = -1;
  bool committed_ = false;
  int error_ = 0;
  std::string failedFile_;
};

}  // namespace pc
