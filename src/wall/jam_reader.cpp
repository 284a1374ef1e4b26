/*
 * Opens a JAM base read-only and turns its index records into messages, one by number or many from
 * the newest back. The constructor takes the file sizes and the range of message numbers once, and
 * later reads are checked against them. Read and ReadBackward both fetch index records and leave
 * the rest to ReadAtOffset, which checks header, subfields and text before using them. A damaged
 * message is skipped with a note, so one bad record doesn't stop a scan. Headers and texts come
 * through windows that keep neighbouring bytes in memory.
 */
#include "wall/jam_reader.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "wall/jam_layout.h"
#include "wall/little_endian.h"

namespace wall {

namespace {

using namespace jam;

// A one-liner's header needs far less; a longer one is a damaged or hostile base.
constexpr uint32_t kMostSubfieldBytes = 64 * 1024;
// The text read of a message: its first lines hold all the board takes.
constexpr uint32_t kMostTextBytes = 16 * 1024;
// At 8 bytes a record, 32 KB of index at a time.
constexpr uint32_t kIndexRecordsARead = 4096;
constexpr int64_t kLargestWindow = 256 * 1024;
// Longer reads, above 64 KB, go straight to the file and leave the window as it is.
constexpr int64_t kLargestWindowedRead = kLargestWindow / 4;

// Points into message, so the result is valid only as long as message is. Null means a subfield
// that is not kept.
std::string* FieldFor(uint16_t id, EchoMessage& message) {
  switch (id) {
    case kSenderName:
      return &message.from;
    case kReceiverName:
      return &message.to;
    case kSubject:
      return &message.subject;
    case kMsgId:
      return &message.msgid;
    case kPid:
      return &message.pid;
    case kTzUtcInfo:
      return &message.tzutc;
    default:
      return nullptr;
  }
}

}  // namespace

JamReader::JamReader(const std::string& basePath)
    : basePath_(basePath),
      header_(basePath + kHeaderExt, O_RDONLY),
      text_(basePath + kTextExt, O_RDONLY),
      index_(basePath + kIndexExt, O_RDONLY) {
  // Only an absent header file counts as a base not made yet; a missing text or index file beside
  // it is an error.
  if (!header_.IsOpen() && header_.error() == ENOENT) {
    missing_ = true;
    openProblem_ = basePath + kHeaderExt + " is not there yet";
    return;
  }
  const std::pair<const PosixFile*, const char*> files[] = {
      {&header_, kHeaderExt}, {&text_, kTextExt}, {&index_, kIndexExt}};
  for (const auto& [file, ext] : files)
    if (!file->IsOpen()) {
      openProblem_ = FileProblem(basePath + ext, file->error());
      return;
    }
  const std::string base = header_.ReadAt(0, kBaseHeaderSize);
  if (base.size() != kBaseHeaderSize || base.compare(0, 4, kSignature, 4) != 0) {
    openProblem_ = basePath + kHeaderExt + " is not a JAM base header";
    return;
  }
  dateCreated_ = Le32(base, kDateCreated);
  baseMsgNum_ = Le32(base, kBaseMsgNum);
  headerSize_ = header_.Size();
  textSize_ = text_.Size();
  // The division drops a partial record at the end: 29 bytes are 3 records, which with a base
  // number of 1 gives messages 1 to 3 and an end of 4.
  const int64_t records = std::max<int64_t>(0, index_.Size()) / kIndexRecordSize;
  // Added in 64 bits and capped, so that a large base number can't wrap the end below the start.
  endMsgNum_ = static_cast<uint32_t>(
      std::min<int64_t>(0xFFFFFFFFLL, static_cast<int64_t>(baseMsgNum_) + records));
}

std::string JamReader::Window::Read(int64_t offset, std::size_t count) {
  if (static_cast<int64_t>(count) > kLargestWindowedRead) return file_.ReadAt(offset, count);
  const int64_t wantedEnd = offset + static_cast<int64_t>(count);
  // Refills unless the window covers all the wanted bytes. Near the end of the file it may still
  // hold fewer, and the result is then short or empty; callers check the length.
  if (offset < start_ || wantedEnd > start_ + static_cast<int64_t>(bytes_.size()))
    Fill(offset, wantedEnd);
  const std::size_t at = static_cast<std::size_t>(offset - start_);
  return at < bytes_.size() ? bytes_.substr(at, count) : std::string();
}

void JamReader::Window::Fill(int64_t offset, int64_t wantedEnd) {
  // At least twice the wanted bytes: reading back, a quarter of the window lies behind them, and
  // the other three quarters must still reach their start. For bytes 10000 to 10076 and a size of
  // 4096, the window runs from 7004 to 11100.
  const int64_t size = std::max(nextSize_, 2 * (wantedEnd - offset));
  // Windows double with each refill up to the limit, so a few scattered reads stay cheap and a
  // long scan needs few of them.
  nextSize_ = std::min(2 * nextSize_, kLargestWindow);
  // Reading back, the window ends a little past the wanted bytes: a header's subfields follow it.
  start_ = offset < start_ ? std::max<int64_t>(0, wantedEnd + size / 4 - size) : offset;
  bytes_ = file_.ReadAt(start_, static_cast<std::size_t>(size));
}

std::optional<JamMessage> JamReader::Read(uint32_t msgNum) {
  // Checked before the subtraction below, which is unsigned and would wrap for a number under the
  // base's first.
  if (msgNum < baseMsgNum_ || msgNum >= endMsgNum_) return std::nullopt;
  const std::string record = index_.ReadAt(
      static_cast<int64_t>(msgNum - baseMsgNum_) * kIndexRecordSize, kIndexRecordSize);
  if (record.size() != kIndexRecordSize) return std::nullopt;
  return ReadAtOffset(msgNum, Le32(record, 0), Le32(record, 4));
}

// Goes down from endMsgNum - 1 to firstMsgNum and returns the number at which take answered false,
// or firstMsgNum, raised to the base's first number if lower, when the range is used up. An empty
// range returns the same without calling take.
uint32_t JamReader::ReadBackward(uint32_t endMsgNum, uint32_t firstMsgNum,
                                 const std::function<bool(const JamMessage&)>& take,
                                 const std::function<bool(uint32_t toCrc)>& wanted) {
  firstMsgNum = std::max(firstMsgNum, baseMsgNum_);
  endMsgNum = std::min(endMsgNum, endMsgNum_);
  while (endMsgNum > firstMsgNum) {
    // From 10000 down to 1 the blocks start at 5904, 1808 and 1; the last holds the remaining 1807
    // records.
    const uint32_t count = std::min(kIndexRecordsARead, endMsgNum - firstMsgNum);
    const uint32_t start = endMsgNum - count;
    const std::string records =
        index_.ReadAt(static_cast<int64_t>(start - baseMsgNum_) * kIndexRecordSize,
                      static_cast<std::size_t>(count) * kIndexRecordSize);
    // An index cut short since the base was opened gives the records that are still there.
    for (uint32_t n = static_cast<uint32_t>(records.size() / kIndexRecordSize); n-- > 0;) {
      const std::size_t at = std::size_t{n} * kIndexRecordSize;
      const uint32_t toCrc = Le32(records, at);
      // The index already holds the recipient's CRC, so unwanted messages are passed over without
      // reading their headers. An empty wanted lets all through.
      if (wanted && !wanted(toCrc)) continue;
      const auto message = ReadAtOffset(start + n, toCrc, Le32(records, at + 4));
      if (message && !take(*message)) return start + n;
    }
    endMsgNum = start;
  }
  return firstMsgNum;
}

std::optional<JamMessage> JamReader::ReadAtOffset(uint32_t msgNum, uint32_t toCrc,
                                                  uint32_t offset) {
  // A number without a message is normal, so no problem is noted.
  if (offset == kNoHeader) return std::nullopt;
  // Summed in 64 bits, because an offset near the top of 32 bits would wrap and pass the check.
  if (offset < kBaseHeaderSize || offset + int64_t{kMessageHeaderSize} > headerSize_) {
    Problem(msgNum, "its header is past the end of " + basePath_ + kHeaderExt);
    return std::nullopt;
  }
  const std::string header = headerWindow_.Read(offset, kMessageHeaderSize);
  if (header.size() != kMessageHeaderSize || header.compare(0, 4, kSignature, 4) != 0) {
    Problem(msgNum, "its index points at no message header");
    return std::nullopt;
  }
  const uint32_t fieldsLength = Le32(header, kSubfieldLen);
  const int64_t fieldsEnd = int64_t{offset} + kMessageHeaderSize + fieldsLength;
  // Tested before the read, so a wrong length can't ask for gigabytes.
  if (fieldsLength > kMostSubfieldBytes || fieldsEnd > headerSize_) {
    Problem(msgNum, "its subfields run past their room");
    return std::nullopt;
  }
  JamMessage message;
  message.msgNum = msgNum;
  message.toCrc = toCrc;
  // Passed on untested: deleted messages are returned too, and the caller has to look at the bits.
  message.attribute = Le32(header, kAttribute);
  message.message.written = Le32(header, kDateWritten);
  if (!ReadSubfields(headerWindow_.Read(offset + kMessageHeaderSize, fieldsLength),
                     message.message)) {
    Problem(msgNum, "a subfield is longer than its header says");
    return std::nullopt;
  }
  const uint32_t textOffset = Le32(header, kTxtOffset);
  const uint32_t textLength = Le32(header, kTxtLen);
  // The full stated length must fit in the file, although at most the first 16 KB are read.
  if (int64_t{textOffset} + textLength > textSize_) {
    Problem(msgNum, "its text is past the end of " + basePath_ + kTextExt);
    return std::nullopt;
  }
  message.message.body = textWindow_.Read(textOffset, std::min(textLength, kMostTextBytes));
  return message;
}

bool JamReader::ReadSubfields(const std::string& fields, EchoMessage& message) {
  std::size_t at = 0;
  while (at < fields.size()) {
    // Each subfield is an 8-byte header, with the id at 0 and the data length at 4, then its data:
    // a 5-byte subject takes 13 bytes. Comparing with the bytes left keeps at within the string.
    if (fields.size() - at < kSubfieldHeaderSize) return false;
    const uint16_t id = Le16(fields, at);
    const uint32_t length = Le32(fields, at + 4);
    at += kSubfieldHeaderSize;
    if (length > fields.size() - at) return false;
    // Unknown ids are stepped over by their length. A repeated id replaces the earlier value.
    if (std::string* field = FieldFor(id, message)) field->assign(fields, at, length);
    at += length;
  }
  return true;
}

void JamReader::Problem(uint32_t msgNum, const std::string& what) {
  // Keeps the first problem only; later ones are dropped.
  if (messageProblem_.empty())
    messageProblem_ = basePath_ + ": message " + std::to_string(msgNum) + " skipped, " + what;
}

}  // namespace wall
