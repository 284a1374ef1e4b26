#pragma once
// The DOS file services on the real file system, with DOS error numbers (0 is success).
//
// Names are DOS names: a backslash separates directories as a slash does, and a component that
// does not exist exactly is matched without regard to case within its directory, so a file the
// board wrote as DOOR.SYS opens as door.sys, and a file created as SCRIV.DAT replaces an existing
// scriv.dat instead of standing beside it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// DOS error numbers.
namespace dos_error {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kDiskRead = 100;
inline constexpr int kDiskWrite = 101;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kNotOpenForInput = 104;
inline constexpr int kNotOpenForOutput = 105;
inline constexpr int kInvalidNumber = 106;
}  // namespace dos_error

namespace pc {

// The Linux path that a DOS name stands for: the exact name where it exists, else the first
// entry of its directory in byte order that matches it without regard to case (a to z).
std::string ResolveDosPath(const std::string& name);

// The names (last components, in byte order) of the regular files that match the last component
// of the pattern without regard to case; "?" matches any one byte and "*" any run of bytes.
std::vector<std::string> FindDosFiles(const std::string& pattern);

// True when the name is a file the process may read: there, no directory, and readable by it.
// Whether it opens as a file to read is the open's concern (a device does not).
bool MayRead(const std::string& name);

enum class DosAccess { kRead, kWrite };
// The DOS error number for a failed system call. ENOENT gives "file not found"; a caller that
// knows the directory is missing reports "path not found" instead.
int DosErrorFromErrno(int error, DosAccess access);

class DosFile {
 public:
  DosFile() = default;
  ~DosFile();  // closes without reporting
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;

  // A file over a descriptor already open for writing, which it now owns (-1: not open).
  static DosFile ForWriting(int fd);

  int OpenRead(const std::string& name);       // read only
  int Create(const std::string& name);         // read and write, an existing file cut to 0
  int OpenReadWrite(const std::string& name);  // an existing file, read and write
  int Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Reads up to count bytes; fewer only at the end of the file.
  int Read(void* buffer, std::size_t count, std::size_t& done);
  int Write(const void* data, std::size_t count);
  int Seek(int64_t position);
  int SeekEnd(int64_t& position);  // the append position
  int Size(int64_t& size);
  int Truncate(int64_t size);

 private:
  int Open(const std::string& name, int flags);
  int Error(int error) const;

  int fd_ = -1;
  bool writable_ = false;
};

}  // namespace pc
