#include "wall/wall_sync.h"

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/settings.h"
#include "wall/echo_packet.h"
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
    return {taken_.begin(), taken_.end()};
  }

  void Commit() {
    result_.added = static_cast<int>(taken_.size());
    if (mark_.keysRead || !SameHead(mark_, markRead_))
      if (std::string problem = WriteMark(mark_); !problem.empty())
        result_.problems.push_back(problem);
    for (const std::string& packet : packetsTaken_)
      if (unlink(packet.c_str()) != 0)
        result_.problems.push_back(packet + " could not be removed once taken");
  }

 private:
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

  void Consider(const EchoMessage& message) {
    if (!IsOnelinerMessage(message.to, message.subject)) return;
    if (message.msgid.starts_with(ownPrefix_)) return;
    KnowWhatWasTaken();
    const uint64_t messageKey = MessageKey(message);
    if (mark_.Has(messageKey)) return;
    mark_.Add(messageKey);
    const std::optional<Oneliner> oneliner = ReadOnelinerBody(message.body);
    if (!oneliner) return;
    const Post post = OnelinerPost(*oneliner);
    const uint64_t postKey = PostKey(post);
    if (mark_.Has(postKey) || onBoard_.contains(postKey)) return;
    mark_.Add(postKey);
    taken_.push_back(post);
    // Only the newest posts stay in the file: the others need no room.
    if (taken_.size() > static_cast<std::size_t>(kMostPostsKept)) taken_.pop_front();
  }

  // From the mark on, unless the base is not the one marked or was renumbered by a pack: then
  // from its start, where the keys pass over what was taken.
  uint32_t FirstToRead(JamReader& base) {
    if (mark_.baseCreated != base.dateCreated() || mark_.nextMsgNum <= base.baseMsgNum() ||
        mark_.nextMsgNum > base.endMsgNum())
      return base.baseMsgNum();
    const std::optional<JamMessage> last = base.Read(mark_.nextMsgNum - 1);
    if (!last || MessageKey(last->message) != mark_.lastKey) return base.baseMsgNum();
    return mark_.nextMsgNum;
  }

  void TakeFromBase() {
    JamReader base(config_.jam);
    if (base.missing()) return;
    if (!base.openProblem().empty()) return result_.problems.push_back(base.openProblem());
    uint64_t lastKey = mark_.lastKey;
    base.ReadFrom(FirstToRead(base), [&](const JamMessage& message) {
      lastKey = MessageKey(message.message);
      if ((message.attribute & jam::kDeleted) == 0) Consider(message.message);
    });
    const std::optional<JamMessage> last =
        base.endMsgNum() > base.baseMsgNum() ? base.Read(base.endMsgNum() - 1) : std::nullopt;
    mark_.baseCreated = base.dateCreated();
    mark_.nextMsgNum = base.endMsgNum();
    mark_.lastKey = last ? MessageKey(last->message) : lastKey;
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
  }

  void TakeFromPacket(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::file_size(path, error) > kLargestPacket || error)
      return result_.problems.push_back(path.string() + " is too large for a packet; left");
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const PacketReading reading =
        ReadPacket(bytes.str(), config_.area, [this](const EchoMessage& m) { Consider(m); });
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
  std::deque<Post> taken_;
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
