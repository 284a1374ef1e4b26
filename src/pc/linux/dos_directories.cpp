// The DOS directory calls on Linux's working directory.
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "pc/dos_files.h"
#include "pc/machine.h"

namespace pc {

namespace {

// Directory calls: a missing path is "path not found" (3), never "file not found"; every other
// error means what it means for files.
int DirectoryErrorFromErrno(int error) {
  return error == ENOENT ? dos_error::kPathNotFound : DosErrorFromErrno(error, DosAccess::kRead);
}

}  // namespace

int GetCurrentDir(std::string& directory) {
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof buffer)) return DirectoryErrorFromErrno(errno);
  directory = buffer;
  return 0;
}

int ChDir(const std::string& directory) {
  return chdir(directory.c_str()) == 0 ? 0 : DirectoryErrorFromErrno(errno);
}

}  // namespace pc
