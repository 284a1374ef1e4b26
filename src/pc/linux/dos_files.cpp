/*
 * Opens, reads, writes and searches files on Linux under the names a DOS program uses, and turns
 * each errno into a DOS error number. Names pass through ResolveDosPath first, which settles the
 * case of one component after another against what is on disk; opening, searching and the read
 * check build on it. DosFile owns a single descriptor and remembers whether it was opened for
 * writing, since that decides if an otherwise unlisted errno becomes a read or a write error.
 * Calls on a file that is not open touch nothing and return kFileNotOpen.
 */
#include "pc/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

namespace pc {

namespace {

// Folds a to z only, whatever the locale; bytes above 127 stay as they are.
char UpperLetter(char ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return UpperLetter(x) == UpperLetter(y);
         });
}

// DOS wild cards: "?" one byte, "*" any run, letters without regard to case.
bool MatchesWildcard(const std::string& name, const std::string& pattern) {
  // One pass that remembers only the latest star. "AB.TXT" against "*.TXT": the star first takes
  // nothing, "A" and then "B" fail against the dot and are given to the star, and the rest
  // matches.
  std::size_t n = 0, p = 0;
  std::optional<std::size_t> starAt;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || UpperLetter(pattern[p]) == UpperLetter(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      starName = n;
    } else if (starAt) {
      // Go back to just after the star and let it swallow one more byte of the name.
      p = *starAt + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  // Stars left over match an empty run, so "AB" fits "AB*".
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

// Calls visit with each entry name of the directory ("." and ".." left out).
template <typename Visit>
void ForEachEntry(const std::string& directory, Visit visit) {
  // A directory that cannot be opened looks like an empty one to the caller.
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") visit(name);
  }
  closedir(dir);
}

bool EntryExists(const std::string& path) {
  struct stat info;
  // lstat, so a link counts as an entry even when it points nowhere.
  return lstat(path.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  // DirectoryOf gives an empty path for a bare name, which means the working directory.
  return stat(path.empty() ? "." : path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string InCapitals(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), UpperLetter);
  return name;
}

// The component as it stands in the directory (which is empty or ends in "/"): the exact name,
// else the first in byte order of those that match without regard to case. Capitals come
// before small letters, so a name all in capitals, as DOS writes them, is that first whenever
// it is there; only without it is the directory read.
std::string MatchInDirectory(const std::string& directory, const std::string& component) {
  // Empty components come from a leading, doubled or trailing slash and must pass through
  // unchanged.
  if (component.empty() || component == "." || component == ".." ||
      EntryExists(directory + component))
    return component;
  if (const std::string capitals = InCapitals(component);
      capitals != component && EntryExists(directory + capitals))
    return capitals;
  std::optional<std::string> best;
  ForEachEntry(directory, [&](const std::string& name) {
    // readdir promises no order; keeping the smallest name gives the same choice on each run.
    if (SameIgnoringCase(name, component) && (!best || name < *best)) best = name;
  });
  // With no match the name stays as asked, so a create uses that spelling and an open reports it
  // missing.
  return best.value_or(component);
}

std::string WithSlashes(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

// The directory part of a path, empty or ending in "/".
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

std::string ResolveDosPath(const std::string& name) {
  const std::string path = WithSlashes(name);
  std::string resolved;
  std::size_t start = 0;
  // A path ending in "/" makes one last round with an empty component, which adds nothing.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    resolved += MatchInDirectory(resolved, path.substr(start, end - start));
    if (end < path.size()) resolved += '/';
    start = end + 1;
  }
  return resolved;
}

// Only the last part may hold wild cards. The names come back without their directory, sorted by
// byte.
std::vector<std::string> FindDosFiles(const std::string& pattern) {
  const std::string path = WithSlashes(pattern);
  const std::string directory = ResolveDosPath(DirectoryOf(path));
  const std::string namePattern = path.substr(DirectoryOf(path).size());
  std::vector<std::string> found;
  ForEachEntry(directory, [&](const std::string& name) {
    if (MatchesWildcard(name, namePattern) && IsRegularFile(directory + name))
      found.push_back(name);
  });
  std::sort(found.begin(), found.end());
  return found;
}

bool MayRead(const std::string& name) {
  const std::string path = ResolveDosPath(name);
  struct stat info;
  // AT_EACCESS asks for the effective user, whose rights open would also use.
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
         faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
}

int DosErrorFromErrno(int error, DosAccess access) {
  switch (error) {
    case ENOENT:
      return dos_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos_error::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
      return dos_error::kAccessDenied;
    default:
      return access == DosAccess::kWrite ? dos_error::kDiskWrite : dos_error::kDiskRead;
  }
}

DosFile::~DosFile() {
  if (IsOpen()) close(fd_);
}

DosFile::DosFile(DosFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), writable_(other.writable_) {}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  // Without this test, moving a file onto itself would close its own descriptor.
  if (this != &other) {
    if (IsOpen()) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    writable_ = other.writable_;
  }
  return *this;
}

// Takes the descriptor over: the returned file closes it.
DosFile DosFile::ForWriting(int fd) {
  DosFile file;
  file.fd_ = fd;
  file.writable_ = true;
  return file;
}

int DosFile::OpenRead(const std::string& name) {
  return Open(name, O_RDONLY);
}
int DosFile::Create(const std::string& name) {
  return Open(name, O_RDWR | O_CREAT | O_TRUNC);
}
int DosFile::OpenReadWrite(const std::string& name) {
  return Open(name, O_RDWR);
}

int DosFile::Open(const std::string& name, int flags) {
  if (IsOpen()) Close();
  // Set before the open, because Error needs it when the open fails.
  writable_ = (flags & O_ACCMODE) != O_RDONLY;
  const std::string path = ResolveDosPath(name);
  // Non-blocking so that a FIFO cannot hold the open; cleared again below.
  const int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) {
    // Saved first, as the stat in IsDirectory may overwrite errno.
    const int error = errno;
    // Linux says ENOENT for a missing file and a missing directory alike; DOS tells them apart.
    if (error == ENOENT && !IsDirectory(DirectoryOf(path))) return dos_error::kPathNotFound;
    return Error(error);
  }
  // Only files are read: a device such as /dev/zero would feed a line that never ends. A
  // device may still take writes (a full disk is tried on /dev/full).
  struct stat info;
  if (fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || (writable_ && S_ISCHR(info.st_mode)))) {
    close(fd);
    return dos_error::kAccessDenied;  // what DOS says for a directory opened as a file
  }
  // A regular file takes no notice of O_NONBLOCK.
  if (!S_ISREG(info.st_mode)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  return 0;
}

int DosFile::Close() {
  if (!IsOpen()) return dos_error::kFileNotOpen;
  const int result = close(fd_);
  // Given up even when close fails: Linux has released the number by then, and a second close
  // could hit another file.
  fd_ = -1;
  return result == 0 || errno == EINTR ? 0 : Error(errno);
}

int DosFile::Read(void* buffer, std::size_t count, std::size_t& done) {
  done = 0;
  if (!IsOpen()) return dos_error::kFileNotOpen;
  auto* bytes = static_cast<char*>(buffer);
  // A read may bring less than asked, so it goes on until count or the end of the file. A short
  // file is no error: done tells how much came.
  while (done < count) {
    const ssize_t got = read(fd_, bytes + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return DosErrorFromErrno(errno, DosAccess::kRead);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return 0;
}

int DosFile::Write(const void* data, std::size_t count) {
  if (!IsOpen()) return dos_error::kFileNotOpen;
  const auto* bytes = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t put = write(fd_, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return DosErrorFromErrno(errno, DosAccess::kWrite);
    // Nothing written and no error would otherwise loop for ever.
    if (put == 0) return dos_error::kDiskWrite;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

// Counts from the start of the file; a place past the end is accepted and the file grows only when
// written there.
int DosFile::Seek(int64_t position) {
  if (!IsOpen()) return dos_error::kFileNotOpen;
  return lseek(fd_, position, SEEK_SET) < 0 ? Error(errno) : 0;
}

int DosFile::SeekEnd(int64_t& position) {
  if (!IsOpen()) return dos_error::kFileNotOpen;
  position = lseek(fd_, 0, SEEK_END);
  return position < 0 ? Error(errno) : 0;
}

// Leaves the file position alone, unlike SeekEnd.
int DosFile::Size(int64_t& size) {
  if (!IsOpen()) return dos_error::kFileNotOpen;
  struct stat info;
  if (fstat(fd_, &info) != 0) return Error(errno);
  size = info.st_size;
  return 0;
}

// A larger size extends the file with zero bytes; the position does not move.
int DosFile::Truncate(int64_t size) {
  if (!IsOpen()) return dos_error::kFileNotOpen;
  return ftruncate(fd_, size) != 0 ? DosErrorFromErrno(errno, DosAccess::kWrite) : 0;
}

int DosFile::Error(int error) const {
  return DosErrorFromErrno(error, writable_ ? DosAccess::kWrite : DosAccess::kRead);
}

}  // namespace pc
