/*
 * Keeps the wall's state between runs in small text files. Reading is lenient: a file that does
 * not open gives empty state, and a number that does not parse counts as 0. Queue, mark and keys
 * go through one helper that replaces the file whole, while the next serial is overwritten in
 * place in the lock file the caller holds open. The mark is read in two steps, its head first and
 * its keys only on demand, and writing it back follows which of them were read.
 */
#include "wall/wall_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <sstream>

#include "pc/dos_files.h"
#include "wall/posix_file.h"

namespace wall {

namespace {

// Every serial in as many digits, so that each overwrites the last whole.
constexpr int kSerialDigits = 10;

// The whole file; nothing when it does not open.
std::optional<std::string> ReadWhole(const char* name) {
  const PosixFile file(pc::ResolveDosPath(name), O_RDONLY);
  if (!file.IsOpen()) return std::nullopt;
  return file.ReadAt(0, static_cast<std::size_t>(std::max<int64_t>(file.Size(), 0)));
}

// The new content is flushed before the rename, so the old file stands until a complete one takes
// its name.
std::string WriteWhole(const char* name, const std::string& content) {
  const std::string path = pc::ResolveDosPath(name);
  const std::string temporary = path + ".new";
  {
    PosixFile file(temporary, O_WRONLY | O_CREAT | O_TRUNC);
    if (!file.IsOpen()) return FileProblem(temporary, file.error());
    if (!file.WriteAt(0, content) || fsync(file.fd()) != 0) {
      // Kept before unlink, which may set errno itself.
      const int number = errno;
      unlink(temporary.c_str());
      return FileProblem(temporary, number);
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int number = errno;
    unlink(temporary.c_str());
    return FileProblem(path, number);
  }
  return "";
}

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  std::istringstream stream(line);
  std::string part;
  while (std::getline(stream, part, separator))
    parts.push_back(part);
  // getline yields no empty part after a final separator. A queued post with an empty second line
  // ends in a tab: four parts come from the loop, and this adds the fifth that ReadQueue requires.
  if (!line.empty() && line.back() == separator) parts.emplace_back();
  return parts;
}

// Text without leading digits, or too large for 64 bits, gives 0; anything after the digits is
// ignored.
uint64_t Number(const std::string& text, int base = 10) {
  try {
    return std::stoull(text, nullptr, base);
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

// A key already held keeps its place in the order. Deque and set change together, so Has forgets a
// key as soon as it is dropped as the oldest.
void TakenMark::Add(uint64_t key) {
  if (!keySet.insert(key).second) return;
  keys.push_back(key);
  if (keys.size() > kKeysKept) {
    keySet.erase(keys.front());
    keys.pop_front();
  }
}

PostQueue ReadQueue() {
  PostQueue queue;
  const std::optional<std::string> content = ReadWhole(kQueueName);
  queue.found = content.has_value();
  std::istringstream lines(content.value_or(""));
  std::string line;
  if (std::getline(lines, line)) queue.nextSerial = static_cast<uint32_t>(Number(line));
  while (std::getline(lines, line)) {
    const std::vector<std::string> parts = Split(line, '\t');
    if (parts.size() != 5) continue;  // a line cut short by a full disk: its post is lost here
    queue.posts.push_back({static_cast<uint32_t>(Number(parts[0])),
                           static_cast<int64_t>(Number(parts[1])),
                           {parts[2], parts[3], parts[4]}});
  }
  return queue;
}

std::string WriteQueue(const PostQueue& queue) {
  std::string content = std::to_string(queue.nextSerial) + "\n";
  for (const QueuedPost& queued : queue.posts)
    content += std::to_string(queued.serial) + "\t" + std::to_string(queued.written) + "\t" +
               queued.post.name + "\t" + queued.post.firstLine + "\t" + queued.post.secondLine +
               "\n";
  return WriteWhole(kQueueName, content);
}

// Without digits there this gives 0, and HandOverPost's maximum then rests on the queue's serial
// and the clock.
uint32_t ReadNextSerial(const PosixFile& lock) {
  return static_cast<uint32_t>(Number(lock.ReadAt(0, kSerialDigits)));
}

bool WriteNextSerial(const PosixFile& lock, uint32_t serial) {
  // Ten digits hold the largest serial, 4294967295; the other two bytes are the line break and the
  // terminator.
  char text[kSerialDigits + 2];
  std::snprintf(text, sizeof text, "%0*u\n", kSerialDigits, serial);
  return lock.WriteAt(0, text);
}

TakenMark ReadMark() {
  TakenMark mark;
  std::istringstream lines(ReadWhole(kMarkName).value_or(""));
  std::string line;
  if (std::getline(lines, line)) {
    const std::vector<std::string> parts = Split(line, ' ');
    // Otherwise the mark stays all zero, and the base is read from its start.
    if (parts.size() == 3) {
      mark.baseCreated = static_cast<uint32_t>(Number(parts[0]));
      mark.nextMsgNum = static_cast<uint32_t>(Number(parts[1]));
      mark.lastKey = Number(parts[2], 16);
    }
  }
  return mark;
}

void ReadTakenKeys(TakenMark& mark) {
  std::istringstream lines(ReadWhole(kKeysName).value_or(""));
  std::string line;
  while (std::getline(lines, line))
    mark.Add(Number(line, 16));
  // Set even when there was no file, so that WriteMark writes the keys added since.
  mark.keysRead = true;
}

std::string WriteMark(const TakenMark& mark) {
  char number[24];
  std::snprintf(number, sizeof number, "%llx", static_cast<unsigned long long>(mark.lastKey));
  const std::string head = std::to_string(mark.baseCreated) + " " +
                           std::to_string(mark.nextMsgNum) + " " + number + "\n";
  // The keys first: a mark that moved on must never stand without the keys of what it passed.
  if (mark.keysRead) {
    std::string keys;
    for (const uint64_t key : mark.keys) {
      std::snprintf(number, sizeof number, "%llx", static_cast<unsigned long long>(key));
      keys += std::string(number) + "\n";
    }
    // Stopping here leaves the old head in place, so the same messages are met again next time.
    if (std::string problem = WriteWhole(kKeysName, keys); !problem.empty()) return problem;
  }
  return WriteWhole(kMarkName, head);
}

// 64-bit FNV-1a. The keys are stored in wall.key and wall.mrk, so a changed hash would no longer
// recognise what was taken.
uint64_t TextKey(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char ch : text) {
    hash ^= ch;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// The prefix keeps post keys apart from message keys, which share the same set.
uint64_t PostKey(const Post& post) {
  return TextKey("post\n" + post.name + "\n" + post.firstLine + "\n" + post.secondLine);
}

}  // namespace wall
