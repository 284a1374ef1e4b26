#pragma once
// The wall's own files beside scriv.dat: the queue of posts not yet handed over, and the mark of
// the messages already taken. Each is replaced whole (a new file renamed over it).
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/post_file.h"
#include "wall/posix_file.h"

namespace wall {

inline constexpr const char* kQueueName = "wall.que";
inline constexpr const char* kMarkName = "wall.mrk";
inline constexpr const char* kKeysName = "wall.key";
inline constexpr const char* kQueueLockName = "wall.lck";

struct QueuedPost {
  uint32_t serial = 0;
  int64_t written = 0;  // local time of the save, seconds since 1970
  Post post;
};

struct PostQueue {
  uint32_t nextSerial = 0;
  std::vector<QueuedPost> posts;  // oldest first
  bool found = false;             // wall.que was there
};

// The messages taken: where the base was read to, and the keys of what was taken.
struct TakenMark {
  uint32_t baseCreated = 0;  // the JAM base's DateCreated, 0 before any
  uint32_t nextMsgNum = 0;   // the first message number not read yet
  uint64_t lastKey = 0;      // the key of message nextMsgNum - 1, to see a base renumbered
  // The newest keys, oldest first; older messages are known by the base's mark, and the room
  // stays small however large a base is read.
  static constexpr std::size_t kKeysKept = 50000;
  std::deque<uint64_t> keys;
  std::unordered_set<uint64_t> keySet;
  bool keysRead = false;  // the keys are read only when a message is to be judged

  bool Has(uint64_t key) const { return keySet.contains(key); }
  void Add(uint64_t key);
};

PostQueue ReadQueue();
// Empty when written; else why not.
std::string WriteQueue(const PostQueue& queue);
// The next serial is also kept in the queue's lock file (wall.lck), written in place under the
// lock and not flushed, so that a save with nothing queued leaves wall.que alone. A serial lost
// in a crash is made good by the clock, which serials follow whenever it is later.
uint32_t ReadNextSerial(const PosixFile& lock);
// False (errno set) when it could not be written.
bool WriteNextSerial(const PosixFile& lock, uint32_t serial);
// The mark's head, where the base was read to (wall.mrk); its keys stay unread.
TakenMark ReadMark();
// Reads the keys of what was taken (wall.key) into mark.
void ReadTakenKeys(TakenMark& mark);
// Writes the head, and the keys when they were read. Empty when written; else why not.
std::string WriteMark(const TakenMark& mark);

// Keys of what makes a message the same: its MSGID, or the post it makes.
uint64_t TextKey(const std::string& text);
uint64_t PostKey(const Post& post);

}  // namespace wall
