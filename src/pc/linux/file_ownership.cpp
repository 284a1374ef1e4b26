#include "pc/linux/file_ownership.h"

#include <unistd.h>

namespace pc {

bool TakeOwnershipOf(int fd, const struct stat& model) {
  // Whether the owner or the group could be given changes nothing for the caller.
  static_cast<void>(fchown(fd, model.st_uid, model.st_gid) == 0 ||
                    fchown(fd, static_cast<uid_t>(-1), model.st_gid) == 0);
  // After the owner: a change of owner may clear the set-id bits.
  return fchmod(fd, model.st_mode & 07777) == 0;
}

}  // namespace pc
