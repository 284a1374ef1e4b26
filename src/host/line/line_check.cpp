/*
 * Judges a line from its parsed form and returns a verdict with words that fit either outcome.
 * Paths and descriptors are looked up in the system, while network forms and stdio are accepted
 * unexamined. The telnet note is added last, whatever the verdict.
 */
#include "host/line/line_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

namespace {

LineVerdict JudgePath(const std::string& path) {
  struct stat status {};
  // stat follows symbolic links, so a link to a device is judged by the device it points to.
  if (stat(path.c_str(), &status) != 0) return {false, path + ": " + std::strerror(errno)};
  if (!S_ISCHR(status.st_mode)) return {false, path + " is not a serial port or a pty"};
  // access tests the real user's rights, not the effective user's.
  if (access(path.c_str(), R_OK | W_OK) != 0)
    return {false, path + " cannot be read and written: " + std::strerror(errno)};
  return {true, "the character device " + path};
}

LineVerdict JudgeDescriptor(int fd) {
  const std::string name = "descriptor " + std::to_string(fd);
  struct stat status {};
  if (fstat(fd, &status) != 0) return {false, name + " is not open"};
  if (S_ISSOCK(status.st_mode)) return {true, name + ", a socket"};
  if (S_ISCHR(status.st_mode)) return {true, name + ", a character device"};
  return {false, name + " is neither a socket nor a character device"};
}

std::string HostAndPort(const LineForm& form) {
  return form.address + " port " + std::to_string(form.port);
}

}  // namespace

LineVerdict JudgeLine(const LineForm& form) {
  LineVerdict verdict;
  switch (form.kind) {
    case LineKind::kPath:
      verdict = JudgePath(form.path);
      break;
    case LineKind::kFd:
      verdict = JudgeDescriptor(form.fd);
      break;
    case LineKind::kTcp:
      verdict = {true, "a connection to " + HostAndPort(form) + " (not tried)"};
      break;
    case LineKind::kListen:
      verdict = {true, "the first caller on " + HostAndPort(form)};
      break;
    case LineKind::kStdio:
      verdict = {true, "standard input and output"};
      break;
  }
  // For example, a tcp form that negotiates for itself reads "a connection to HOST port 23 (not
  // tried), telnet".
  if (form.telnet) verdict.words += form.negotiatesTelnet ? ", telnet" : ", the board's telnet";
  return verdict;
}

}  // namespace host
