#include "host/system/file_rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace host {

namespace {

namespace fs = std::filesystem;

constexpr mode_t kReadableByAll = 0644;

std::string Failure(const std::string& step, int error) {
  return step + ": " + std::strerror(error);
}

// The file a link points to, so that the link stays the sysop's.
fs::path FileInPlace(const std::string& path) {
  std::error_code error;
  if (!fs::is_symlink(path, error)) return path;
  const fs::path target = fs::weakly_canonical(path, error);
  return error ? fs::path(path) : target;
}

std::string WriteAll(int fd, const std::string& content) {
  for (std::size_t done = 0; done < content.size();) {
    const ssize_t written = write(fd, content.data() + done, content.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return Failure("cannot write", errno);
    done += static_cast<std::size_t>(written);
  }
  return "";
}

// Written, flushed to disk and closed; what failed, or "".
std::string FillNewFile(int fd, const std::string& content) {
  std::string problem;
  if (fchmod(fd, kReadableByAll) != 0) problem = Failure("cannot set its mode", errno);
  if (problem.empty()) problem = WriteAll(fd, content);
  if (problem.empty() && fsync(fd) != 0) problem = Failure("cannot flush it to disk", errno);
  if (close(fd) != 0 && problem.empty()) problem = Failure("cannot close it", errno);
  return problem;
}

// The rename is on disk once the directory is.
void FlushDirectory(const fs::path& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::string RewriteFile(const std::string& path, const std::string& content) {
  const fs::path target = FileInPlace(path);
  const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // A hidden name of its own beside the page (the text is built in steps: GCC 12 warns falsely
  // of an overlap in a literal added before a temporary string).
  std::string hidden = target.filename().string();
  hidden.insert(hidden.begin(), '.');
  hidden += ".XXXXXX";
  std::string newName = (directory / hidden).string();
  const int fd = mkostemp(newName.data(), O_CLOEXEC);
  if (fd < 0) return Failure("cannot make a new file in " + directory.string(), errno);
  std::string problem = FillNewFile(fd, content);
  if (problem.empty() && rename(newName.c_str(), target.c_str()) != 0)
    problem = Failure("cannot put it in place", errno);
  if (!problem.empty()) {
    unlink(newName.c_str());
    return problem;
  }
  FlushDirectory(directory);
  return "";
}

}  // namespace host
