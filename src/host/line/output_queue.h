#pragma once
// What a line holds for its caller until the line takes it: bounded, so that a caller who never
// reads cannot grow the door, and with each telnet reply queued once while it waits.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace host {

class OutputQueue {
 public:
  static constexpr std::size_t kBound = 64 * 1024;

  // Bytes that would take the queue past the bound are dropped whole.
  // Inline: every byte the door sends comes here.
  void Add(const char* bytes, std::size_t size) {
    if (this->size() + size <= kBound) bytes_.insert(bytes_.end(), bytes, bytes + size);
  }
  void Add(char byte) {
    if (bytes_.size() == bytes_.capacity()) [[unlikely]]
      return AddGrowing(byte);
    if (size() < kBound) bytes_.push_back(byte);  // has room: no growth inline
  }
  // A negotiation reply (IAC, verb, option): not queued again while the same answer on the same
  // option still waits, so a caller who repeats a request gets one answer.
  void AddReply(const char* bytes, std::size_t size);
  const char* data() const { return bytes_.data() + from_; }
  std::size_t size() const { return bytes_.size() - from_; }
  bool empty() const { return size() == 0; }
  void Consume(std::size_t count);
  void Clear();
  // The memory the queue holds, taken bytes included (for tests).
  std::size_t footprint() const { return bytes_.capacity(); }

 private:
  void LetGoOfTaken();
  void AddGrowing(char byte);

  struct Reply {
    std::string text;
    std::size_t end;  // offset in bytes_ just past it
  };

  // Growth is out of line, so a byte's way in is short.
  std::vector<char> bytes_;
  std::size_t from_ = 0;
  // By verb pair (WILL/WONT or DO/DONT) and option: the last reply queued.
  std::map<std::string, Reply> replies_;
};

}  // namespace host
