#pragma once
// What a line holds for its caller until the line takes it: bounded, so that a caller who never
// reads cannot grow the door, and with each telnet reply queued once while it waits. Its end is
// the room where the UART puts plain bytes itself (pc::PlainByteRoom), so that a byte put there
// is queued as one added here.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pc/serial_line.h"

namespace host {

class OutputQueue {
 public:
  static constexpr std::size_t kBound = 64 * 1024;

  OutputQueue() = default;
  OutputQueue(const OutputQueue&) = delete;  // the UART holds where its room is
  OutputQueue& operator=(const OutputQueue&) = delete;

  // Bytes that would take the queue past the bound are dropped whole.
  void Add(const char* bytes, std::size_t size) {
    if (this->size() + size <= kBound) Append(bytes, size);
  }
  void Add(char byte) { Add(&byte, 1); }
  // A negotiation reply (IAC, verb, option): not queued again while the same answer on the same
  // option still waits, so a caller who repeats a request gets one answer.
  void AddReply(const char* bytes, std::size_t size);
  const char* data() const { return bytes_.data() + from_; }
  std::size_t size() const { return end() - from_; }
  bool empty() const { return size() == 0; }
  void Consume(std::size_t count);
  void Clear();
  // The memory the queue holds, taken bytes included (for tests).
  std::size_t footprint() const { return bytes_.size(); }

  // The room for plain bytes: for bytes below `below`, while the queue holds fewer than
  // heldBelow; below 0 offers none.
  void OfferPlainByteRoom(uint16_t below, std::size_t heldBelow);
  pc::PlainByteRoom& plainByteRoom() { return room_; }

 private:
  // Where the queued bytes end: the room's next byte.
  std::size_t end() const { return static_cast<std::size_t>(room_.next - bytes_.data()); }
  void Append(const char* bytes, std::size_t size);
  // The room, again after the bytes or their memory changed.
  void KeepRoom(std::size_t end);
  void LetGoOfTaken();

  struct Reply {
    std::string text;
    std::size_t end;  // offset in bytes_ just past it
  };

  // All of it memory for bytes; those from from_ to the room's next are queued.
  std::vector<char> bytes_;
  std::size_t from_ = 0;
  std::size_t roomHeldBelow_ = 0;
  pc::PlainByteRoom room_;
  // By verb pair (WILL/WONT or DO/DONT) and option: the last reply queued.
  std::map<std::string, Reply> replies_;
};

}  // namespace host
