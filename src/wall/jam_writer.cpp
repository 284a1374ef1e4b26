#include "wall/jam_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "wall/jam_crc.h"
#include "wall/jam_layout.h"
#include "wall/little_endian.h"
#include "wall/posix_file.h"

namespace wall {

namespace {

using namespace jam;

void AppendSubfield(std::string& fields, uint16_t id, const std::string& data) {
  AppendLe(fields, id, 2);
  AppendLe(fields, 0, 2);
  AppendLe(fields, static_cast<uint32_t>(data.size()), 4);
  fields += data;
}

std::string Subfields(const EchoMessage& message) {
  std::string fields;
  AppendSubfield(fields, kOAddress, FormatFtnAddress(message.origin));
  AppendSubfield(fields, kSenderName, message.from);
  AppendSubfield(fields, kReceiverName, message.to);
  AppendSubfield(fields, kSubject, message.subject);
  AppendSubfield(fields, kMsgId, message.msgid);
  AppendSubfield(fields, kPid, message.pid);
  AppendSubfield(fields, kFtsKludge, std::string("CHRS: ") + kCharsetKludge);
  AppendSubfield(fields, kTzUtcInfo, message.tzutc);
  return fields;
}

std::string MessageHeader(const EchoMessage& message, uint32_t msgNum, uint32_t textOffset,
                          uint32_t subfieldLength, int64_t now) {
  std::string header(kMessageHeaderSize, '\0');
  header.replace(0, 4, kSignature, 4);
  PutLe(header, kRevision, 1, 2);
  PutLe(header, kSubfieldLen, subfieldLength, 4);
  PutLe(header, kMsgIdCrc, JamCrc(message.msgid), 4);
  PutLe(header, kReplyCrc, kNoCrc, 4);
  PutLe(header, kDateWritten, static_cast<uint32_t>(message.written), 4);
  PutLe(header, kDateProcessed, static_cast<uint32_t>(now), 4);
  PutLe(header, kMsgNum, msgNum, 4);
  PutLe(header, kAttribute, kLocal | kTypeEcho, 4);
  PutLe(header, kTxtOffset, textOffset, 4);
  PutLe(header, kTxtLen, static_cast<uint32_t>(message.body.size()), 4);
  PutLe(header, kPasswordCrc, kNoCrc, 4);
  return header;
}

std::string NewBaseHeader(int64_t now) {
  std::string header(kBaseHeaderSize, '\0');
  header.replace(0, 4, kSignature, 4);
  PutLe(header, kDateCreated, static_cast<uint32_t>(now), 4);
  PutLe(header, kBasePasswordCrc, kNoCrc, 4);
  PutLe(header, kBaseMsgNum, 1, 4);
  return header;
}

// The base's files, open for appending under the lock; their sizes at the start and the base
// header's counts, so that a failure can put each back.
class OpenBase {
 public:
  explicit OpenBase(const std::string& basePath) : basePath_(basePath) {}

  std::string Open(int64_t now) {
    header_ = PosixFile(basePath_ + kHeaderExt, O_RDWR | O_CREAT);
    if (!header_.IsOpen()) return Problem(kHeaderExt, header_.error());
    if (!header_.LockFirstByte()) return Problem(kHeaderExt, errno);
    const char* const exts[] = {kTextExt, kIndexExt};
    PosixFile* const files[] = {&text_, &index_};
    for (int n = 0; n < 2; ++n) {
      *files[n] = PosixFile(basePath_ + exts[n], O_RDWR | O_CREAT);
      if (!files[n]->IsOpen()) return Problem(exts[n], files[n]->error());
    }
    sizes_ = {header_.Size(), text_.Size(), index_.Size()};
    if (sizes_[0] == 0) return CreateBase(now);
    return CheckHeader();
  }

  // The writes go in the order that lets a reader who comes meanwhile pass over the tail: the
  // text and the header before the index record that finds them, the counts last. One round of
  // flushes follows them all: the local post is safe on disk already, so the flushes only make
  // the message last and tell a write the disk refused.
  std::string Append(const EchoMessage& message, int64_t now) {
    const std::string fields = Subfields(message);
    const uint32_t msgNum = baseMsgNum_ + static_cast<uint32_t>(sizes_[2] / kIndexRecordSize);
    const std::string header = MessageHeader(message, msgNum, static_cast<uint32_t>(sizes_[1]),
                                             static_cast<uint32_t>(fields.size()), now);
    std::string record;
    AppendLe(record, JamCrc(message.to), 4);
    AppendLe(record, static_cast<uint32_t>(sizes_[0]), 4);
    std::string counts;
    AppendLe(counts, modCounter_ + 1, 4);
    AppendLe(counts, activeMsgs_ + 1, 4);
    if (!Write(text_, sizes_[1], message.body, kTextExt) ||
        !Write(header_, sizes_[0], header + fields, kHeaderExt) ||
        !Write(index_, sizes_[2], record, kIndexExt) ||
        !Write(header_, kModCounter, counts, kHeaderExt) || !FlushAll())
      return Undo();
    return "";
  }

 private:
  // A new base: its header, and the last-read file that every base has.
  std::string CreateBase(int64_t now) {
    const PosixFile lastRead(basePath_ + kLastReadExt, O_RDWR | O_CREAT);
    if (!lastRead.IsOpen()) return Problem(kLastReadExt, lastRead.error());
    if (!Write(header_, 0, NewBaseHeader(now), kHeaderExt)) return Undo();
    sizes_[0] = kBaseHeaderSize;
    return CheckHeader();
  }

  std::string CheckHeader() {
    const std::string base = header_.ReadAt(0, kBaseHeaderSize);
    if (base.size() != kBaseHeaderSize || base.compare(0, 4, kSignature, 4) != 0)
      return basePath_ + kHeaderExt + " is not a JAM base header";
    if (sizes_[2] % kIndexRecordSize != 0 || sizes_[0] > 0xFFFFFFFFLL || sizes_[1] > 0xFFFFFFFFLL)
      return basePath_ + " is damaged (its index or files have a wrong size)";
    modCounter_ = Le32(base, kModCounter);
    activeMsgs_ = Le32(base, kActiveMsgs);
    baseMsgNum_ = Le32(base, kBaseMsgNum);
    countsBefore_ = base.substr(kModCounter, 8);
    return "";
  }

  bool Write(const PosixFile& file, int64_t offset, const std::string& bytes, const char* ext) {
    return file.WriteAt(offset, bytes) || Failed(ext);
  }

  // The three files' write-back starts together, then each is waited for: every file's data and
  // size are on disk when the message is said to be in the base, on any file system.
  bool FlushAll() {
    const PosixFile* const files[] = {&text_, &index_, &header_};
    const char* const exts[] = {kTextExt, kIndexExt, kHeaderExt};
    for (const PosixFile* file : files)
      file->StartFlush();
    for (int n = 0; n < 3; ++n)
      if (!files[n]->Flush()) return Failed(exts[n]);
    return true;
  }

  bool Failed(const char* ext) {
    failure_ = Problem(ext, errno);
    return false;
  }

  // Cuts every file back to its size before the append and puts the counts back.
  std::string Undo() {
    // The write or flush failed already, and that failure is what is told.
    if (!countsBefore_.empty()) {
      [[maybe_unused]] const bool put = header_.WriteAt(kModCounter, countsBefore_);
    }
    const PosixFile* const files[] = {&header_, &text_, &index_};
    for (int n = 0; n < 3; ++n)
      if (files[n]->IsOpen() && sizes_[n] >= 0) {
        [[maybe_unused]] const int cut = ftruncate(files[n]->fd(), sizes_[n]);
      }
    return failure_;
  }

  std::string Problem(const char* ext, int number) { return FileProblem(basePath_ + ext, number); }

  std::string basePath_;
  PosixFile header_, text_, index_;
  std::array<int64_t, 3> sizes_{-1, -1, -1};
  uint32_t modCounter_ = 0, activeMsgs_ = 0, baseMsgNum_ = 1;
  std::string countsBefore_;  // ModCounter and ActiveMsgs as they were, once read
  std::string failure_;
};

}  // namespace

std::string AppendJamMessage(const std::string& basePath, const EchoMessage& message, int64_t now) {
  OpenBase base(basePath);
  if (std::string problem = base.Open(now); !problem.empty()) return problem;
  return base.Append(message, now);
}

}  // namespace wall
