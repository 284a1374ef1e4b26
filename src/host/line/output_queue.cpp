#include "host/line/output_queue.h"

#include <libtelnet.h>

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr std::size_t kReplySize = 3;

// WILL and WONT speak of our side of the option, DO and DONT of the caller's.
std::string ReplySubject(const char* reply) {
  const auto verb = static_cast<unsigned char>(reply[1]);
  const bool ourSide = verb == TELNET_WILL || verb == TELNET_WONT;
  return {ourSide ? 'u' : 'h', reply[2]};
}

}  // namespace

void OutputQueue::AddReply(const char* bytes, std::size_t size) {
  if (size != kReplySize) {
    Add(bytes, size);
    return;
  }
  const std::string subject = ReplySubject(bytes);
  const auto last = replies_.find(subject);
  const bool waiting = last != replies_.end() && last->second.end > from_;
  if (waiting && last->second.text.compare(0, std::string::npos, bytes, size) == 0) return;
  const std::size_t before = end();
  Add(bytes, size);
  if (end() != before) replies_[subject] = {std::string(bytes, size), end()};
}

void OutputQueue::Consume(std::size_t count) {
  from_ += count;
  if (from_ == end()) {
    Clear();
  } else if (from_ >= kBound) {
    LetGoOfTaken();
  } else {
    KeepRoom(end());
  }
}

void OutputQueue::OfferPlainByteRoom(uint16_t below, std::size_t heldBelow) {
  room_.below = below;
  roomHeldBelow_ = below == 0 ? 0 : heldBelow;
  KeepRoom(end());
}

void OutputQueue::Append(const char* bytes, std::size_t size) {
  const std::size_t at = end();
  if (at + size > bytes_.size()) {
    // Grown by half at least, and to the whole room: the room's bytes need no growth.
    bytes_.resize(std::max({at + size, bytes_.size() + bytes_.size() / 2, from_ + roomHeldBelow_}));
  }
  if (size > 0) std::memcpy(bytes_.data() + at, bytes, size);
  KeepRoom(at + size);
}

void OutputQueue::KeepRoom(std::size_t end) {
  char* const memory = bytes_.data();
  room_.next = memory + end;
  const std::size_t roomEnd = std::min(bytes_.size(), from_ + roomHeldBelow_);
  room_.end = memory + std::max(end, roomEnd);
}

void OutputQueue::LetGoOfTaken() {
  // A line that never quite empties would otherwise keep all it ever sent; at most the bound is
  // moved for every bound taken.
  const std::size_t held = size();
  std::memmove(bytes_.data(), bytes_.data() + from_, held);
  for (auto reply = replies_.begin(); reply != replies_.end();) {
    if (reply->second.end <= from_) {
      reply = replies_.erase(reply);
    } else {
      reply->second.end -= from_;
      ++reply;
    }
  }
  from_ = 0;
  bytes_.resize(held);
  bytes_.shrink_to_fit();
  KeepRoom(held);
}

void OutputQueue::Clear() {
  from_ = 0;
  replies_.clear();
  KeepRoom(0);
}

}  // namespace host
