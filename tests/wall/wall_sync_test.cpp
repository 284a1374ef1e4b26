// New one-liners of other boards taken into the post file, from a JAM base or from packets:
// each once, across restarts, a base packed or replaced, and messages of the door's own.
#include "wall/wall_sync.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/board_test.h"
#include "support/jam_format.h"
#include "wall/echo_packet.h"
#include "wall/jam_writer.h"
#include "wall/wall_out.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kNow = 1798800000;
const wall::FtnAddress kOwnAddress{21, 1, 999, 0};
const wall::FtnAddress kOtherAddress{21, 1, 100, 0};

class WallSyncTest : public BoardTest {
 protected:
  WallSyncTest() {
    config.joinsWall = true;
    config.address = kOwnAddress;
    config.jam = "fsx_dat";
    settings.maxPosts = 10;
  }

  // A one-liner of another board written into the base, as its tosser would.
  void Arrives(const std::string& author, const std::string& text, uint32_t serial,
               const wall::FtnAddress& from = kOtherAddress) {
    wall::WallConfig other = config;
    other.address = from;
    ASSERT_EQ(wall::AppendJamMessage(
                  config.jam, wall::PostMessage(other, "Board B", {author, text, ""}, serial, kNow),
                  kNow),
              "");
  }

  // A message of another board as its tosser writes it into the base.
  void ArrivesAs(const wall::EchoMessage& message) {
    ASSERT_EQ(wall::AppendJamMessage(config.jam, message, kNow), "");
  }

  // The tosser's pack: the base made anew, its messages renumbered from 1.
  void BaseRemade() const {
    for (const char* ext : {".jhr", ".jdt", ".jdx", ".jlr"})
      fs::remove(config.jam + ext);
  }

  // The post file of one-liners of Board B with the text "text" by these authors.
  static std::string WallOf(const std::vector<std::string>& authors) {
    std::string file;
    for (const std::string& author : authors)
      file += PostLines(author + " (Board B)", "text", "");
    return file;
  }

  // "Owl first" ... "Owl last", each under its number as serial.
  void OwlsArrive(uint32_t first, uint32_t last) {
    for (uint32_t n = first; n <= last; ++n)
      Arrives("Owl " + std::to_string(n), "text", n);
  }

  wall::EchoMessage OnelinerOf(const std::string& author, const std::string& text,
                               uint32_t serial) const {
    wall::WallConfig other = config;
    other.address = kOtherAddress;
    return wall::PostMessage(other, "Board B", {author, text, ""}, serial, kNow);
  }

  wall::SyncResult Sync() {
    wall::SyncResult result;
    EXPECT_EQ(Run([&] { result = wall::SyncWall(config); }), std::nullopt);
    return result;
  }

  wall::WallConfig config;
};

// What each message of a base is, and so whether it shows.
enum class Kind {
  kShows,
  kOwn,           // written by this board
  kToAnother,     // another recipient
  kOtherSubject,  // to IBBS1LINE, but no one-liner's subject
  kRepeatOf,      // the message of row `of` again: its MSGID and text
  kSameTextAs,    // the author, source and text of row `of` under a MSGID of its own
  kNoOneliner,    // a body without an Oneliner line
  kDamaged,       // its index record points past the header file
};

struct Arrival {
  Kind kind;
  int of = 0;
};

// Twenty one-liners, then newer ones among every kind that does not show.
std::vector<Arrival> MixedBase() {
  std::vector<Arrival> arrivals(20, {Kind::kShows});
  const Arrival newer[] = {
      {Kind::kShows},
      {Kind::kShows},
      {Kind::kOwn},
      {Kind::kRepeatOf, 22},
      {Kind::kShows},
      {Kind::kToAnother},
      {Kind::kSameTextAs, 25},
      {Kind::kShows},
      {Kind::kDamaged},
      {Kind::kNoOneliner},
      {Kind::kShows},
      {Kind::kRepeatOf, 25},
      {Kind::kShows},
      {Kind::kOtherSubject},
      {Kind::kShows},
      {Kind::kOwn},
      {Kind::kShows},
      {Kind::kRepeatOf, 35},
      {Kind::kShows},
      {Kind::kShows},
  };
  arrivals.insert(arrivals.end(), std::begin(newer), std::end(newer));
  return arrivals;
}

TEST_F(WallSyncTest, AMixedBaseGivesItsNewestOnelinersInTheirOrderAndSkipsTheRest) {
  const std::vector<Arrival> arrivals = MixedBase();
  std::vector<std::string> shown;
  for (int n = 1; n <= static_cast<int>(arrivals.size()); ++n) {
    const Arrival& arrival = arrivals[n - 1];
    const int source = arrival.of != 0 ? arrival.of : n;
    wall::EchoMessage message =
        OnelinerOf("Owl " + std::to_string(source), "line " + std::to_string(source),
                   static_cast<uint32_t>(arrival.kind == Kind::kRepeatOf ? source : n));
    if (arrival.kind == Kind::kOwn) message.msgid = wall::FormatFtnAddress(kOwnAddress) + " 1";
    if (arrival.kind == Kind::kToAnother) message.to = "All";
    if (arrival.kind == Kind::kOtherSubject) message.subject = "Re: InterBBS Oneliner";
    if (arrival.kind == Kind::kNoOneliner) message.body = "Author: Owl\rSource: Board B\r";
    ArrivesAs(message);
    if (arrival.kind == Kind::kShows)
      shown.push_back(PostLines(message.from + " (Board B)", "line " + std::to_string(n), ""));
  }
  for (int n = 1; n <= static_cast<int>(arrivals.size()); ++n)
    if (arrivals[n - 1].kind == Kind::kDamaged) {
      std::fstream index(workDir / "fsx_dat.jdx", std::ios::in | std::ios::out | std::ios::binary);
      index.seekp((n - 1) * 8 + 4);
      index.write("\xF0\xFF\xFF\x7F", 4);
    }
  std::string expected;
  for (std::size_t n = shown.size() - static_cast<std::size_t>(settings.maxPosts); n < shown.size();
       ++n)
    expected += shown[n];

  const wall::SyncResult result = Sync();
  EXPECT_EQ(ReadFile("scriv.dat"), expected);
  ASSERT_EQ(result.problems.size(), 1U);
  EXPECT_NE(result.problems[0].find("message 29 skipped"), std::string::npos) << result.problems[0];
  EXPECT_EQ(Sync().added, 0);
  EXPECT_EQ(ReadFile("scriv.dat"), expected);
}

TEST_F(WallSyncTest, NewOnelinersJoinThePostFileAfterItsPostsInTheirOrder) {
  WriteFile("scriv.dat", PostLines("Ann Caller", "mine", ""));
  Arrives("Night Owl", "first", 1);
  Arrives("Early Bird", "second", 2);
  EXPECT_EQ(Sync().added, 2);
  EXPECT_EQ(ReadFile("scriv.dat"), PostLines("Ann Caller", "mine", "") +
                                       PostLines("Night Owl (Board B)", "first", "") +
                                       PostLines("Early Bird (Board B)", "second", ""));
}

TEST_F(WallSyncTest, ASecondSyncTakesOnlyWhatCameSince) {
  Arrives("Night Owl", "first", 1);
  Sync();
  EXPECT_EQ(Sync().added, 0);
  Arrives("Early Bird", "second", 2);
  EXPECT_EQ(Sync().added, 1);
  EXPECT_EQ(ReadFile("scriv.dat"), PostLines("Night Owl (Board B)", "first", "") +
                                       PostLines("Early Bird (Board B)", "second", ""));
}

TEST_F(WallSyncTest, TheDoorsOwnMessagesAndRepeatsAreNotTaken) {
  Arrives("Ann Caller", "my own", 1, kOwnAddress);
  Arrives("Night Owl", "once", 2);
  Arrives("Night Owl", "once", 2);  // the same MSGID again
  Arrives("Night Owl", "once", 3);  // the same author, source and text
  EXPECT_EQ(Sync().added, 1);
  EXPECT_EQ(ReadFile("scriv.dat"), PostLines("Night Owl (Board B)", "once", ""));
}

TEST_F(WallSyncTest, ABasePackedOrMadeAnewTakesNothingTwiceAndSkipsNothing) {
  Arrives("Night Owl", "first", 1);
  Arrives("Early Bird", "second", 2);
  Sync();
  BaseRemade();
  Arrives("Early Bird", "second", 2);  // what the pack kept, renumbered from 1
  Arrives("Late One", "third", 4);
  EXPECT_EQ(Sync().added, 1);
  EXPECT_EQ(ReadFile("scriv.dat"), PostLines("Night Owl (Board B)", "first", "") +
                                       PostLines("Early Bird (Board B)", "second", "") +
                                       PostLines("Late One (Board B)", "third", ""));
}

TEST_F(WallSyncTest, ThePostFileKeepsItsNewestPosts) {
  settings.maxPosts = 3;
  WriteFile("scriv.dat", Posts(1, 3));
  for (uint32_t n = 1; n <= 5; ++n)
    Arrives("Owl " + std::to_string(n), "text", n);
  Sync();
  EXPECT_EQ(ReadFile("scriv.dat"), PostLines("Owl 3 (Board B)", "text", "") +
                                       PostLines("Owl 4 (Board B)", "text", "") +
                                       PostLines("Owl 5 (Board B)", "text", ""));
}

// Only as many as the file keeps are read of a long base; the mark moves past the older ones.
TEST_F(WallSyncTest, MessagesPassedOverAreNotTakenAfterARestartNorAfterAPack) {
  settings.maxPosts = 3;
  OwlsArrive(1, 8);
  EXPECT_EQ(Sync().added, 3);
  EXPECT_EQ(Sync().added, 0);
  BaseRemade();
  OwlsArrive(5, 8);  // what the pack kept
  Arrives("Late One", "text", 9);
  EXPECT_EQ(Sync().added, 1);
  EXPECT_EQ(ReadFile("scriv.dat"), WallOf({"Owl 7", "Owl 8", "Late One"}));
}

// A message passed over never showed here: a copy of it that comes later shows, once.
TEST_F(WallSyncTest, ACopyOfAMessagePassedOverShowsOnce) {
  settings.maxPosts = 3;
  OwlsArrive(1, 6);
  Sync();
  Arrives("Owl 2", "text", 2);
  EXPECT_EQ(Sync().added, 1);
  Arrives("Owl 2", "text", 2);
  EXPECT_EQ(Sync().added, 0);
  EXPECT_EQ(ReadFile("scriv.dat"), WallOf({"Owl 5", "Owl 6", "Owl 2"}));
}

// Once a header to another recipient is read, the index tells the others to it: they are not read.
TEST_F(WallSyncTest, MessagesToAnotherAreKnownByTheirIndexOnceOneIsRead) {
  for (uint32_t n = 1; n <= 5; ++n) {
    wall::EchoMessage message = OnelinerOf("Owl " + std::to_string(n), "text", n);
    if (n % 2 == 0) message.to = "All";
    ArrivesAs(message);
  }
  const jam_format::Base written = jam_format::ReadBase(config.jam);
  std::fstream header(workDir / "fsx_dat.jhr", std::ios::in | std::ios::out | std::ios::binary);
  header.seekp(written.headers[1].offset + 8);  // the older one to All: its subfields' length
  header.write("\x00\xFF\xFF\x00", 4);
  header.close();
  const wall::SyncResult result = Sync();
  EXPECT_EQ(ReadFile("scriv.dat"), WallOf({"Owl 1", "Owl 3", "Owl 5"}));
  EXPECT_EQ(result.problems, std::vector<std::string>{});
}

TEST_F(WallSyncTest, NoBaseYetIsNoProblemAndNoPostFileIsMade) {
  const wall::SyncResult result = Sync();
  EXPECT_EQ(result.added, 0);
  EXPECT_TRUE(result.problems.empty());
  EXPECT_FALSE(fs::exists(workDir / "scriv.dat"));
}

TEST_F(WallSyncTest, PacketsInTheInboundAreTakenAndRemoved) {
  config.jam.clear();
  config.inbound = "in";
  fs::create_directory(workDir / "in");
  wall::WallConfig other = config;
  other.address = kOtherAddress;
  const wall::PacketRoute route{kOtherAddress, kOwnAddress, "", "FSX_DAT"};
  std::ofstream(workDir / "in" / "0001.pkt", std::ios::binary) << wall::MakePacket(
      route, wall::PostMessage(other, "Board B", {"Night Owl", "hi", ""}, 1, kNow), "Board B",
      kNow);
  std::ofstream(workDir / "in" / "0002.pkt", std::ios::binary) << "not a packet";
  const wall::SyncResult result = Sync();
  EXPECT_EQ(result.added, 1);
  EXPECT_EQ(ReadFile("scriv.dat"), PostLines("Night Owl (Board B)", "hi", ""));
  EXPECT_FALSE(fs::exists(workDir / "in" / "0001.pkt"));
  EXPECT_TRUE(fs::exists(workDir / "in" / "0002.bad"));
  ASSERT_EQ(result.problems.size(), 1U);
  EXPECT_NE(result.problems[0].find("not a type-2 packet"), std::string::npos);
}

}  // namespace
