#pragma once
// Who holds which console socket name in the run directory. A door holds the lock file of its
// name ("node1.lock" for "node1") for as long as it runs, so a socket whose lock nobody holds is
// a gone door's, however it ended. Names and lock files are made, looked at and removed under
// the run directory's own lock (flock on the directory), held for a few system calls.
#include <sys/types.h>

#include <string>

namespace console {

// The name's lock for this door, taken after the sockets of gone doors are removed: the
// descriptor that holds it, -1 with errno set (EADDRINUSE: a live door holds the name).
int ClaimName(const std::string& directory, const std::string& path);
// Gives the name up: its socket when it is still this door's (by device and inode), and its
// lock file.
void ReleaseName(const std::string& directory, const std::string& path, int lockFd,
                 dev_t socketDevice, ino_t socketInode);
// Removes the sockets and lock files of gone doors; false when the directory cannot be locked.
bool RemoveGoneDoorsSockets(const std::string& directory);

}  // namespace console
