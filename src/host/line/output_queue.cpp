#include "host/line/output_queue.h"

#include <libtelnet.h>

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
  const std::size_t before = bytes_.size();
  Add(bytes, size);
  if (bytes_.size() != before) replies_[subject] = {std::string(bytes, size), bytes_.size()};
}

void OutputQueue::Consume(std::size_t count) {
  from_ += count;
  if (from_ == bytes_.size()) {
    Clear();
  } else if (from_ >= kBound) {
    LetGoOfTaken();
  }
}

void OutputQueue::AddGrowing(char byte) {
  if (size() < kBound) bytes_.push_back(byte);
}

void OutputQueue::LetGoOfTaken() {
  // A line that never quite empties would otherwise keep all it ever sent; at most the bound is
  // moved for every bound taken.
  bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(from_));
  for (auto reply = replies_.begin(); reply != replies_.end();) {
    if (reply->second.end <= from_) {
      reply = replies_.erase(reply);
    } else {
      reply->second.end -= from_;
      ++reply;
    }
  }
  from_ = 0;
  bytes_.shrink_to_fit();
}

void OutputQueue::Clear() {
  bytes_.clear();
  from_ = 0;
  replies_.clear();
}

}  // namespace host
