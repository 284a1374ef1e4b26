#include "wall/wall_out.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "pc/dos_files.h"
#include "wall/echo_packet.h"
#include "wall/jam_writer.h"
#include "wall/oneliner.h"
#include "wall/posix_file.h"
#include "wall/wall_state.h"

namespace wall {

namespace {

long LocalOffset(int64_t now) {
  const std::time_t seconds = static_cast<std::time_t>(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local.tm_gmtoff;
}

std::string Hex8(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

std::string SyncDirectory(const std::string& directory) {
  const PosixFile handle(directory, O_RDONLY | O_DIRECTORY);
  if (handle.IsOpen() && fsync(handle.fd()) == 0) return "";
  return FileProblem(directory, handle.IsOpen() ? errno : handle.error());
}

// Links the unnamed file in under the name: by its descriptor where the door may, else through
// /proc; false (errno set) when neither works.
bool LinkUnnamed(const PosixFile& file, const std::string& path) {
  if (linkat(file.fd(), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
  const std::string self = "/proc/self/fd/" + std::to_string(file.fd());
  return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Whether an unnamed file could not be had or linked in because the system has none, or no
// /proc to link one through; the named way is then taken.
bool UnnamedFilesMissing(int number) {
  return number == EOPNOTSUPP || number == EISDIR || number == EINVAL || number == ENOENT;
}

// Written into a file without a name and flushed, then linked in whole under its own, so that
// not even a crash leaves a packet cut short under its name. Nothing where unnamed files are
// missing; otherwise "" when it worked, or the problem.
std::optional<std::string> WriteUnnamedPacket(const std::string& directory,
                                              const std::string& finalPath,
                                              const std::string& packet) {
  const PosixFile file(directory, O_WRONLY | O_TMPFILE);
  if (!file.IsOpen()) {
    if (UnnamedFilesMissing(file.error())) return std::nullopt;
    return FileProblem(directory, file.error());
  }
  if (!file.WriteAt(0, packet) || !file.Flush()) return FileProblem(finalPath, errno);
  if (LinkUnnamed(file, finalPath)) return "";
  if (UnnamedFilesMissing(errno)) return std::nullopt;
  return FileProblem(finalPath, errno);
}

// The same under a name the tosser passes over, for file systems without unnamed files.
std::string WriteNamedPacket(const std::string& finalPath, const std::string& packet) {
  const std::string temporary = finalPath + ".tmp";
  const PosixFile file(temporary, O_WRONLY | O_CREAT | O_TRUNC);
  if (!file.IsOpen()) return FileProblem(temporary, file.error());
  std::string problem;
  if (!file.WriteAt(0, packet) || !file.Flush())
    problem = FileProblem(temporary, errno);
  else if (link(temporary.c_str(), finalPath.c_str()) != 0)
    problem = FileProblem(finalPath, errno);
  unlink(temporary.c_str());
  return problem;
}

std::string WritePacketFile(const std::string& directory, const std::string& name,
                            const std::string& packet) {
  const std::string finalPath = directory + "/" + name;
  const std::optional<std::string> unnamed = WriteUnnamedPacket(directory, finalPath, packet);
  std::string problem = unnamed ? *unnamed : WriteNamedPacket(finalPath, packet);
  if (!problem.empty()) return problem;
  problem = SyncDirectory(directory);
  // A packet whose name could not be flushed is taken back: the post stays queued and goes
  // again under the same name.
  if (!problem.empty()) unlink(finalPath.c_str());
  return problem;
}

std::string HandOverOne(const WallConfig& config, const std::string& source,
                        const QueuedPost& queued, int64_t now) {
  const EchoMessage message =
      PostMessage(config, source, queued.post, queued.serial, queued.written);
  if (config.outbound.empty()) return AppendJamMessage(config.jam, message, now);
  const PacketRoute route{config.address, *config.uplink, config.password, config.area};
  return WritePacketFile(config.outbound, Hex8(queued.serial) + ".pkt",
                         MakePacket(route, message, source, queued.written));
}

}  // namespace

EchoMessage PostMessage(const WallConfig& config, const std::string& source, const Post& post,
                        uint32_t serial, int64_t localTime) {
  EchoMessage message;
  message.from = post.name;
  message.to = kOnelinerTo;
  message.subject = kOnelinerSubject;
  message.msgid = FormatFtnAddress(config.address) + " " + Hex8(serial);
  message.pid = ProgramId();
  message.tzutc = TzUtc(localTime - LocalOffset(localTime));
  message.written = localTime;
  message.body = OnelinerBody(post, source);
  message.origin = config.address;
  return message;
}

int64_t LocalTime(int64_t now) {
  return now + LocalOffset(now);
}

std::string TzUtc(int64_t now) {
  const long offset = LocalOffset(now);
  const long minutes = std::min(std::labs(offset) / 60, 99L * 60 + 59);
  char text[24];
  std::snprintf(text, sizeof text, "%s%02ld%02ld", offset < 0 ? "-" : "", minutes / 60,
                minutes % 60);
  return text;
}

std::string HandOverPost(const WallConfig& config, const std::string& source, const Post& post,
                         int64_t now) {
  PosixFile lock(pc::ResolveDosPath(kQueueLockName), O_RDWR | O_CREAT);
  if (!lock.IsOpen()) return FileProblem(kQueueLockName, lock.error());
  if (!lock.LockFirstByte()) return FileProblem(kQueueLockName, errno);
  PostQueue queue = ReadQueue();
  const bool queuedBefore = !queue.posts.empty();
  // Serials never repeat: they follow the last one and the clock, whichever is later.
  const uint32_t serial =
      std::max({queue.nextSerial, ReadNextSerial(lock), static_cast<uint32_t>(now)});
  queue.nextSerial = serial + 1;
  queue.posts.push_back({serial, LocalTime(now), post});
  std::string problem;
  std::size_t sent = 0;
  while (sent < queue.posts.size() && problem.empty()) {
    problem = HandOverOne(config, source, queue.posts[sent], now);
    if (problem.empty()) ++sent;
  }
  queue.posts.erase(queue.posts.begin(), queue.posts.begin() + static_cast<std::ptrdiff_t>(sent));
  // wall.que is rewritten only when a post stays in it or left it, or when it is not there: a
  // name that is not there is looked for in the whole directory, without regard to case. The
  // serial it keeps goes there as well when the lock file could not take it.
  const bool serialKept = WriteNextSerial(lock, queue.nextSerial);
  if (!queuedBefore && queue.posts.empty() && serialKept && queue.found) return "";
  const std::string queueProblem = WriteQueue(queue);
  return problem.empty() ? queueProblem : problem;
}

}  // namespace wall
