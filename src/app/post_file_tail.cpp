#include "app/post_file_tail.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "door/session.h"
#include "door/text_file.h"

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;  // a multiple of the word the count takes
constexpr char kCtrlZ = 0x1A;
constexpr int kLinesPerPost = 3;

constexpr uint64_t kEveryByte = 0x0101010101010101;
constexpr uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7F;

// 0x80 in each byte of the word that is zero, 0 in every other.
uint64_t ZeroBytes(uint64_t word) {
  return ~(((word & kLowSevenBits) + kLowSevenBits) | word | kLowSevenBits);
}

uint64_t BytesEqualTo(uint64_t word, char byte) {
  return ZeroBytes(word ^ (kEveryByte * static_cast<uint8_t>(byte)));
}

// The flags moved on by one byte in text order, the previous word's last byte in front.
uint64_t FromPreviousByte(uint64_t flags, uint64_t previousFlags) {
  if constexpr (std::endian::native == std::endian::little)
    return flags << 8 | previousFlags >> 56;
  else
    return flags >> 8 | previousFlags << 56;
}

int CountFlags(uint64_t flags) {
  return static_cast<int>(((flags >> 7) * kEveryByte) >> 56);
}

bool IsLineEnd(uint8_t byte) {
  return byte == '\r' || byte == '\n';
}

// Line ends of a text given in pieces, eight bytes at a time: every CR, and every LF that does
// not follow a CR. Every piece but the last is a whole number of words.
struct LineEndCount {
  int64_t count = 0;
  uint64_t previousCr = 0;  // the CR flags of the word before

  void Add(const char* bytes, std::size_t length) {
    std::size_t at = 0;
    for (; at + sizeof(uint64_t) <= length; at += sizeof(uint64_t)) {
      uint64_t word;
      std::memcpy(&word, bytes + at, sizeof word);
      AddWord(word);
    }
    if (at == length) return;
    uint64_t last = 0;  // zeros are no line ends
    std::memcpy(&last, bytes + at, length - at);
    AddWord(last);
  }

  void AddWord(uint64_t word) {
    const uint64_t cr = BytesEqualTo(word, '\r');
    const uint64_t lf = BytesEqualTo(word, '\n');
    count += CountFlags(cr | (lf & ~FromPreviousByte(cr, previousCr)));
    previousCr = cr;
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
