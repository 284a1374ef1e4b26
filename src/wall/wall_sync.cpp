#include "wall/wall_sync.h"

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "app/settings.h"
#include "wall/echo_packet.h"
#include "wall/jam_crc.h"
#include "wall/jam_layout.h"
#include "wall/jam_reader.h"
#include "wall/oneliner.h"
#include "wall/wall_state.h"

namespace wall {

namespace {

// A packet larger than this is no packet of one-liners; it is left for the sysop.
constexpr std::uintmax_t kLargestPacket = 16 * 1024 * 1024;

uint64_t MessageKey(const EchoMessage& message) {
  if (!message.msgid.empty()) return TextKey("msgid\n" + message.msgid);
  return TextKey("text\n" + message.from + "\n" + message.subject + "\n" + message.body);
}

// A message that may make a post: what makes it the same as another.
struct Candidate {
  uint64_t messageKey = 0;
  std::optional<uint64_t> postKey;  // none when its body makes no post
};

// What a sync takes of its candidates, judged oldest first: the keys to mark, oldest first, and
// the keys of the posts taken in their order.
struct Choice {
  std::vector<uint64_t> keys;
  std::vector<uint64_t> posts;
};

class Taking {
 public:
  Taking(const WallConfig& config, SyncResult& result)
      : config_(config), result_(result), ownPrefix_(FormatFtnAddress(config.address) + " ") {}

  std::vector<Post> Choose() {
    mark_ = ReadMark();
    markRead_ = mark_;
    if (!config_.jam.empty())
      TakeFromBase();
    else if (!config_.inbound.empty())
      TakeFromPackets();
    std::vector<Post> posts;
    for (std::size_t n = NewestStart(choice_.posts.size()); n < choice_.posts.size(); ++n)
      posts.push_back(postOf_.at(choice_.posts[n]));
    return posts;
  }

  void Commit() {
    result_.added = static_cast<int>(std::min(choice_.posts.size(), PostsThatCanShow()));
    for (const uint64_t key : choice_.keys)
      mark_.Add(key);
    if (mark_.keysRead || !SameHead(mark_, markRead_))
      if (std::string problem = WriteMark(mark_); !problem.empty())
        result_.problems.push_back(problem);
    for (const std::string& packet : packetsTaken_)
      if (unlink(packet.c_str()) != 0)
        result_.problems.push_back(packet + " could not be removed once taken");
  }

 private:
  // Only the newest posts stay in the file, as many as the settings keep: the others need no
  // room, and a base is read back from its newest message only until they are found.
  static std::size_t PostsThatCanShow() {
    return static_cast<std::size_t>(std::clamp<int>(settings.maxPosts, 1, kMostPostsKept));
  }

  static std::size_t NewestStart(std::size_t count) {
    return count > PostsThatCanShow() ? count - PostsThatCanShow() : 0;
  }

  static bool SameHead(const TakenMark& a, const TakenMark& b) {
    return a.baseCreated == b.baseCreated && a.nextMsgNum == b.nextMsgNum && a.lastKey == b.lastKey;
  }

  // What was taken and what the board holds, read once a message is to be judged: a sync with
  // nothing new reads neither.
  void KnowWhatWasTaken() {
    if (mark_.keysRead) return;
    ReadTakenKeys(mark_);
    ReadStoredPosts([this](const Post& post) { onBoard_.insert(PostKey(post)); });
  }

  bool CannotShow(uint64_t postKey) const {
    return mark_.Has(postKey) || onBoard_.contains(postKey);
  }

  // A one-liner of another board becomes a candidate; its post is kept unless it can never show.
  std::optional<Candidate> CandidateOf(const EchoMessage& message) {
    if (!IsOnelinerMessage(message.to, message.subject)) return std::nullopt;
    if (message.msgid.starts_with(ownPrefix_)) return std::nullopt;
    KnowWhatWasTaken();
    Candidate candidate{MessageKey(message), std::nullopt};
    if (const std::optional<Oneliner> oneliner = ReadOnelinerBody(message.body)) {
      Post post = OnelinerPost(*oneliner);
      candidate.postKey = PostKey(post);
      if (!CannotShow(*candidate.postKey)) postOf_.try_emplace(*candidate.postKey, std::move(post));
    }
    return candidate;
  }

  // Judges the candidates in the order they were written: a message known by its key, or whose
  // post is known or on the board, is passed over; what it is judged by is marked.
  Choice Judge() const {
    Choice choice;
    std::unordered_set<uint64_t> marked;
    const auto known = [&](uint64_t key) { return mark_.Has(key) || marked.contains(key); };
    const auto mark = [&](uint64_t key) {
      marked.insert(key);
      choice.keys.push_back(key);
    };
    for (const Candidate& candidate : candidates_) {
      if (known(candidate.messageKey)) continue;
      mark(candidate.messageKey);
      const std::optional<uint64_t> postKey = candidate.postKey;
      if (!postKey || known(*postKey) || onBoard_.contains(*postKey)) continue;
      mark(*postKey);
      choice.posts.push_back(*postKey);
    }
    return choice;
  }

  struct Start {
    uint32_t msgNum = 0;
    // Read from the base's start: the messages up to the one last read before (the mark's
    // last key) were all read or passed over.
    bool seeksLastRead = false;
  };

  // From the mark on, unless the base is not the one marked or was renumbered by a pack: then
  // back to the message last read before, where the keys pass over what was taken.
  Start WhereToStart(JamReader& base) {
    const Start fromStart{base.baseMsgNum(), mark_.lastKey != 0};
    if (mark_.baseCreated != base.dateCreated() || mark_.nextMsgNum <= base.baseMsgNum() ||
        mark_.nextMsgNum > base.endMsgNum())
      return fromStart;
    const std::optional<JamMessage> last = base.Read(mark_.nextMsgNum - 1);
    if (!last || MessageKey(last->message) != mark_.lastKey) return fromStart;
    return {mark_.nextMsgNum, false};
  }

  // An index's ToCRC is not to be trusted to find one-liners (writers of old compute other CRCs
  // for some names, IBBS1LINE among them); but a ToCRC that is the format's CRC of the header's
  // other recipient is that recipient's, and the messages that carry it are passed over unread.
  void LearnToCrc(const JamMessage& message) {
    static const uint32_t onelinersCrc = JamCrc(kOnelinerTo);
    const uint32_t crc = JamCrc(message.message.to);
    if (crc == message.toCrc && crc != onelinersCrc) othersToCrcs_.insert(crc);
  }

  // A message read back: becomes a candidate unless it is the one last read before, where the
  // read ends; false once the read has as many candidates as there is room for.
  bool TakeReadBack(const JamMessage& message, const Start& start, std::size_t room) {
    LearnToCrc(message);
    const uint64_t key = MessageKey(message.message);
    if (!newestKey_) newestKey_ = key;
    if (start.seeksLastRead && key == mark_.lastKey) {
      metLastRead_ = true;
      return false;
    }
    if ((message.attribute & jam::kDeleted) == 0)
      if (std::optional<Candidate> candidate = CandidateOf(message.message))
        candidates_.push_front(*candidate);
    return candidates_.size() < room;
  }

  // Reads the base back from its newest message, for twice as many candidates each round, until
  // the posts that can show are found or the start is reached; the messages before the oldest
  // read are passed over, and the mark moves past them all the same.
  void ReadBack(JamReader& base, const Start& start) {
    // Seeking the message last read, every message is read for its key.
    const auto wanted = [&](uint32_t toCrc) {
      return start.seeksLastRead || !othersToCrcs_.contains(toCrc);
    };
    uint32_t end = base.endMsgNum();
    for (std::size_t room = PostsThatCanShow();; room *= 2) {
      bool stopped = false;  // before the start
      end = base.ReadBackward(
          end, start.msgNum,
          [&](const JamMessage& message) {
            stopped = !TakeReadBack(message, start, room);
            return !stopped;
          },
          wanted);
      choice_ = Judge();
      if (!stopped || metLastRead_ || choice_.posts.size() >= PostsThatCanShow()) return;
    }
  }

  void TakeFromBase() {
    JamReader base(config_.jam);
    if (base.missing()) return;
    if (!base.openProblem().empty()) return result_.problems.push_back(base.openProblem());
    ReadBack(base, WhereToStart(base));
    const std::optional<JamMessage> last =
        base.endMsgNum() > base.baseMsgNum() ? base.Read(base.endMsgNum() - 1) : std::nullopt;
    mark_.baseCreated = base.dateCreated();
    mark_.nextMsgNum = base.endMsgNum();
    mark_.lastKey = last ? MessageKey(last->message) : newestKey_.value_or(mark_.lastKey);
    if (!base.messageProblem().empty()) result_.problems.push_back(base.messageProblem());
  }

  void TakeFromPackets() {
    std::error_code error;
    std::vector<std::filesystem::path> packets;
    for (const auto& entry : std::filesystem::directory_iterator(config_.inbound, error)) {
      std::string extension = entry.path().extension().string();
      std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
      if (extension == ".pkt" && entry.is_regular_file(error)) packets.push_back(entry.path());
    }
    if (error) result_.problems.push_back(config_.inbound + ": " + error.message());
    std::sort(packets.begin(), packets.end());
    for (const auto& packet : packets)
      TakeFromPacket(packet);
    choice_ = Judge();
  }

  void TakeFromPacket(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::file_size(path, error) > kLargestPacket || error)
      return result_.problems.push_back(path.string() + " is too large for a packet; left");
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const PacketReading reading =
        ReadPacket(bytes.str(), config_.area, [this](const EchoMessage& message) {
          if (std::optional<Candidate> candidate = CandidateOf(message))
            candidates_.push_back(*candidate);
        });
    if (!reading.problem.empty())
      result_.problems.push_back(path.string() + ": " + reading.problem);
    if (reading.isPacket) return packetsTaken_.push_back(path.string());
    // Set aside as tossers do, so that it is said once.
    std::filesystem::path aside = path;
    std::filesystem::rename(path, aside.replace_extension(".bad"), error);
  }

  const WallConfig& config_;
  SyncResult& result_;
  std::string ownPrefix_;
  TakenMark mark_;
  TakenMark markRead_;  // as it was read, to write it only when it moved
  std::unordered_set<uint64_t> onBoard_;
  std::deque<Candidate> candidates_;  // oldest first
  std::unordered_map<uint64_t, Post> postOf_;
  std::unordered_set<uint32_t> othersToCrcs_;
  std::optional<uint64_t> newestKey_;  // of the newest message read back
  bool metLastRead_ = false;
  Choice choice_;
  std::vector<std::string> packetsTaken_;
};

}  // namespace

SyncResult SyncWall(const WallConfig& config) {
  SyncResult result;
  Taking taking(config, result);
  AddPostsUnderLock([&taking] { return taking.Choose(); }, [&taking] { taking.Commit(); });
  return result;
}

}  // namespace wall
