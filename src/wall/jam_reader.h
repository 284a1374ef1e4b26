#pragma once
// Reads a JAM base as it may come, damaged, truncated or hostile: every length and offset is
// checked against its file, a subfield longer than its header or a text past its file's end is
// skipped, and a message's text is read up to a bound. The index is read from its tail back,
// each record once, so a loop of offsets reads no header twice over.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "wall/echo_message.h"
#include "wall/posix_file.h"

namespace wall {

struct JamMessage {
  uint32_t msgNum = 0;
  uint32_t toCrc = 0;  // its index record's
  uint32_t attribute = 0;
  EchoMessage message;
};

class JamReader {
 public:
  // Opens the base's header, text and index files for reading and reads the base header.
  explicit JamReader(const std::string& basePath);

  // Empty when the base opened; else why it did not (a base that is not there says so too).
  const std::string& openProblem() const { return openProblem_; }
  bool missing() const { return missing_; }
  uint32_t dateCreated() const { return dateCreated_; }
  uint32_t baseMsgNum() const { return baseMsgNum_; }
  // The number after the newest message the index has a record for.
  uint32_t endMsgNum() const { return endMsgNum_; }

  // The message numbered msgNum; none when its record, header or text cannot be read (the
  // first such problem is kept) or it has no header.
  std::optional<JamMessage> Read(uint32_t msgNum);
  // Gives each message below endMsgNum, down to firstMsgNum, to take, newest first, for as long
  // as take asks for more (returns true). Returns the number of the message after which take
  // asked for no more, or firstMsgNum when every one was given: the end of the next read back.
  // A message whose index record has a ToCRC that wanted refuses is passed over unread.
  uint32_t ReadBackward(uint32_t endMsgNum, uint32_t firstMsgNum,
                        const std::function<bool(const JamMessage&)>& take,
                        const std::function<bool(uint32_t toCrc)>& wanted = nullptr);
  // The first problem met in a message, empty when none.
  const std::string& messageProblem() const { return messageProblem_; }

 private:
  std::optional<JamMessage> ReadAtOffset(uint32_t msgNum, uint32_t toCrc, uint32_t offset);
  bool ReadSubfields(const std::string& fields, EchoMessage& message);
  void Problem(uint32_t msgNum, const std::string& what);

  // A file read through a window of its bytes: a sync reads headers and texts in the order they
  // were written, or back from the newest, so one read serves many messages. Each read of the
  // window is twice as large as the one before, up to a bound: a sync that reads a message or two
  // reads little.
  class Window {
   public:
    explicit Window(const PosixFile& file) : file_(file) {}
    std::string Read(int64_t offset, std::size_t count);

   private:
    void Fill(int64_t offset, int64_t wantedEnd);

    const PosixFile& file_;
    int64_t start_ = 0;
    int64_t nextSize_ = 4 * 1024;
    std::string bytes_;
  };

  std::string basePath_;
  PosixFile header_, text_, index_;
  Window headerWindow_{header_}, textWindow_{text_};
  int64_t headerSize_ = 0, textSize_ = 0;
  uint32_t dateCreated_ = 0, baseMsgNum_ = 0, endMsgNum_ = 0;
  bool missing_ = false;
  std::string openProblem_;
  std::string messageProblem_;
};

}  // namespace wall
