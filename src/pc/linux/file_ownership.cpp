#include "pc/linux/file_ownership.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace pc {

namespace {

bool BelongsToGroup(gid_t group) {
  if (getegid() == group) return true;
  const int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

}  // namespace

bool TakeOwnershipOf(int fd, const struct stat& model) {
  // Whether the owner or the group could be given changes nothing for the caller.
  static_cast<void>(fchown(fd, model.st_uid, model.st_gid) == 0 ||
                    fchown(fd, static_cast<uid_t>(-1), model.st_gid) == 0);
  // After the owner: a change of owner may clear the set-id bits.
  return fchmod(fd, model.st_mode & 07777) == 0;
}

void TakeDirectoryGroup(int fd, const std::string& path) {
  struct stat directory {
  }, file{};
  if (stat(DirectoryOf(path).c_str(), &directory) != 0 || fstat(fd, &file) != 0) return;
  if (file.st_gid == directory.st_gid || !BelongsToGroup(directory.st_gid)) return;
  // A group that cannot be given leaves the file as any new file is: the save goes on.
  static_cast<void>(fchown(fd, static_cast<uid_t>(-1), directory.st_gid) == 0);
}

}  // namespace pc
