#pragma once
// The lock that Linux serial programs take on a line they use: a file LCK..NAME in the system's
// lock directory holding the owner's process id, ten digits wide. Others that honour it leave
// the line alone; a lock whose process is gone is taken over.
#include <string>

namespace host {

inline constexpr const char* kLockDirectory = "/var/lock";

class LineLock {
 public:
  // Throws LineError: "line busy" when a live process holds the lock, or why it cannot be
  // taken. Without a lock directory there is nothing to take.
  explicit LineLock(const std::string& devicePath, const std::string& directory = kLockDirectory);
  ~LineLock();
  LineLock(const LineLock&) = delete;
  LineLock& operator=(const LineLock&) = delete;

  // Empty when the system has no lock directory.
  const std::string& path() const { return path_; }

 private:
  bool TryTake(const std::string& devicePath);

  std::string path_;
};

// LCK.. and the device's name below /dev, its slashes made underscores (pts/3: LCK..pts_3).
std::string LockFileName(const std::string& devicePath);

}  // namespace host
