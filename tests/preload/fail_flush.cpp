// Preloaded into a door by tests: a flush (fsync, fdatasync) of the file or directory whose path
// ends with SCRIVLET_FAIL_FLUSH_OF fails as a disk's write error does (EIO); every other flush,
// and every write, goes through.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

bool FlushOfItFails(int fd) {
  const char* const ending = std::getenv("SCRIVLET_FAIL_FLUSH_OF");
  if (ending == nullptr || *ending == '\0') return false;
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), path, sizeof path);
  return length > 0 && std::string(path, static_cast<std::size_t>(length)).ends_with(ending);
}

int Refused() {
  errno = EIO;
  return -1;
}

int FlushUnlessItFails(int fd, const char* name) {
  using Flush = int (*)(int);
  if (FlushOfItFails(fd)) return Refused();
  return reinterpret_cast<Flush>(dlsym(RTLD_NEXT, name))(fd);
}

}  // namespace

extern "C" int fsync(int fd) {
  return FlushUnlessItFails(fd, "fsync");
}

extern "C" int fdatasync(int fd) {
  return FlushUnlessItFails(fd, "fdatasync");
}
