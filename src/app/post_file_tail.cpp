#include "app/post_file_tail.h"

#include <algorithm>
#include <cstring>

#include "door/session.h"
#include "door/text_file.h"

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr char kCtrlZ = 0x1A;
constexpr int kLinesPerPost = 3;

bool IsLineEnd(uint8_t byte) {
  return byte == '\r' || byte == '\n';
}

// Sixteen bytes side by side. A comparison gives -1 in each lane where it holds and 0 where it
// does not; the compiler makes vector instructions of these (SSE2 on x86-64).
using Lanes = int8_t __attribute__((vector_size(16)));
constexpr std::size_t kLaneCount = sizeof(Lanes);
// Lanes that add up -1 and 0 this many times stay within int8_t.
constexpr int kMostAddsPerLane = 127;

Lanes LoadLanes(const char* bytes) {
  Lanes lanes;
  std::memcpy(&lanes, bytes, sizeof lanes);
  return lanes;
}

int64_t SumOfLanes(Lanes lanes) {
  int64_t sum = 0;
  for (std::size_t lane = 0; lane < kLaneCount; ++lane)
    sum += lanes[lane];
  return sum;
}

bool IsLineEndAfter(char byte, bool afterCr) {
  return byte == '\r' || (byte == '\n' && !afterCr);
}

// Line ends of a text given in pieces: every CR, and every LF that does not follow a CR.
struct LineEndCount {
  int64_t count = 0;
  bool afterCr = false;  // the text so far ends in a CR

  void Add(const char* bytes, std::size_t length) {
    if (length == 0) return;
    count += IsLineEndAfter(bytes[0], afterCr);
    std::size_t at = 1;
    // Sixteen bytes at a time, each beside the byte before it: the same bytes loaded one earlier.
    while (length - at >= kLaneCount) {
      Lanes minusEnds{};
      for (int adds = 0; adds < kMostAddsPerLane && length - at >= kLaneCount; ++adds) {
        const Lanes now = LoadLanes(bytes + at);
        const Lanes before = LoadLanes(bytes + at - 1);
        minusEnds += (now == '\r') | ((now == '\n') & ~(before == '\r'));
        at += kLaneCount;
      }
      count -= SumOfLanes(minusEnds);
    }
    for (; at < length; ++at)
      count += IsLineEndAfter(bytes[at], bytes[at - 1] == '\r');
    afterCr = bytes[length - 1] == '\r';
  }
};

}  // namespace

PostFileTail::PostFileTail(pc::DosFile& file, std::string name)
    : file_(file), name_(std::move(name)), buffer_(kChunkBytes) {}

void PostFileTail::FindNewest(int posts) {
  const int64_t lineEnds = CountLineEnds();
  const int64_t lines = lineEnds + (lastLineOpen_ ? 1 : 0);
  const int64_t postsInFile = (lines + kLinesPerPost - 1) / kLinesPerPost;
  const int64_t skipped = std::max<int64_t>(0, postsInFile - std::max(0, posts));
  if (skipped == 0)
    position_ = 0;
  else if (skipped == postsInFile)
    position_ = textEnd_;
  else
    position_ = AfterLineEnd(lineEnds - skipped * kLinesPerPost);
}

// Sets the text's end (the first Ctrl-Z or the physical end) and how its last line ends.
int64_t PostFileTail::CountLineEnds() {
  LineEndCount lineEnds;
  textEnd_ = 0;
  lastLineOpen_ = false;
  for (;;) {
    const std::size_t got = ReadAt(textEnd_, kChunkBytes);
    const auto* ctrlZ = static_cast<const char*>(std::memchr(buffer_.data(), kCtrlZ, got));
    const std::size_t text = ctrlZ ? static_cast<std::size_t>(ctrlZ - buffer_.data()) : got;
    lineEnds.Add(buffer_.data(), text);
    if (text > 0) lastLineOpen_ = !IsLineEnd(static_cast<uint8_t>(buffer_[text - 1]));
    textEnd_ += static_cast<int64_t>(text);
    if (ctrlZ || got < kChunkBytes) return lineEnds.count;
  }
}

// Walks back from the text's end past that many line ends, then to the end of the line end
// before: the start of a line. An LF right after a CR is one line end with it.
int64_t PostFileTail::AfterLineEnd(int64_t lineEndsToPass) {
  int64_t at = textEnd_;
  for (int64_t passed = 0;; --at) {
    const uint8_t byte = ByteBefore(at);
    if (!IsLineEnd(byte)) continue;
    if (passed++ == lineEndsToPass) return at;
    if (byte == '\n' && at > 1 && ByteBefore(at - 1) == '\r') --at;
  }
}

Post PostFileTail::ReadPost() {
  Post post;
  post.name = ReadText();
  post.firstLine = ReadText();
  post.secondLine = ReadText();
  return post;
}

std::string PostFileTail::ReadText() {
  std::string text;
  for (; !AtEnd() && !IsLineEnd(ByteAt(position_)); ++position_)
    if (text.size() < kMaxText) text.push_back(static_cast<char>(ByteAt(position_)));
  SkipLineEnd();
  return text;
}

void PostFileTail::SkipLineEnd() {
  if (AtEnd()) return;
  const uint8_t byte = ByteAt(position_++);
  if (byte == '\r' && !AtEnd() && ByteAt(position_) == '\n') ++position_;
}

uint8_t PostFileTail::ByteAt(int64_t offset) {
  if (offset < bufferStart_ || offset >= bufferStart_ + static_cast<int64_t>(bufferLength_))
    ReadAt(offset, kChunkBytes);
  return static_cast<uint8_t>(buffer_[static_cast<std::size_t>(offset - bufferStart_)]);
}

// The byte before an offset, reading backwards a chunk at a time.
uint8_t PostFileTail::ByteBefore(int64_t offset) {
  const int64_t wanted = offset - 1;
  if (wanted < bufferStart_ || wanted >= bufferStart_ + static_cast<int64_t>(bufferLength_)) {
    const int64_t from = std::max<int64_t>(0, offset - static_cast<int64_t>(kChunkBytes));
    ReadAt(from, static_cast<std::size_t>(offset - from));
  }
  return static_cast<uint8_t>(buffer_[static_cast<std::size_t>(wanted - bufferStart_)]);
}

std::size_t PostFileTail::ReadAt(int64_t offset, std::size_t count) {
  bufferStart_ = offset;
  bufferLength_ = 0;
  // The pass over the whole file reads on from where it stopped, with no seek between.
  int error = offset == filePosition_ ? 0 : file_.Seek(offset);
  if (error == 0) error = file_.Read(buffer_.data(), count, bufferLength_);
  if (error != 0) FileRunError(error, name_);
  filePosition_ = offset + static_cast<int64_t>(bufferLength_);
  return bufferLength_;
}
