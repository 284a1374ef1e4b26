#pragma once
// Files that stand in for another one (its replacement, its lock) take its owner, group and
// mode, so that every user who could write the old file can still use them.
#include <sys/stat.h>

#include <string>

namespace pc {

// Gives the open file the owner of `model` where the process may (a privileged one), else its
// group where the process is a member, then its permission bits. False when the mode could not
// be set; an owner or group the process may not give is left as it is.
bool TakeOwnershipOf(int fd, const struct stat& model);
// A file created at path where none stood before takes the group of its directory, as a setgid
// directory would give it, when the process belongs to that group: nodes that run as users of
// one group share what the first of them creates. Otherwise it keeps the group it got.
void TakeDirectoryGroup(int fd, const std::string& path);

}  // namespace pc
